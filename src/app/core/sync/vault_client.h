#pragma once

#include "core/net/http_client.h"
#include "core/sync/sealed_blob.h"
#include "core/sync/sync_identity.h"
#include "core/sync/vault_document.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace tolvek {

class Clock;

/// How an upload ended.
struct VaultUpload
{
    /// No answer (network, time-out, error status), an answer that says neither "stale" nor the new revision,
    /// or the blob could not be made.
    bool failed = false;
    bool stale = false;        ///< refused: the revision sent is not the vault's current one
    std::optional<qint64> rev; ///< the vault's new revision
};

/// What a fetch brought.
struct VaultFetch
{
    /// No answer (network, time-out, error status), an answer without "ok" equal to true, or a blob that opened to
    /// a text that is not JSON.
    bool failed = false;
    /// The vault's revision (missing counts as 0) when the answer said "ok"; also set when `failed` came from the
    /// blob's content.
    std::optional<qint64> rev;
    /// The vault's files; none for an empty vault, a blob that does not open, or a document without "files".
    std::optional<SyncFiles> files;
    /// The vault held a blob that did not open under the key (another key, or damaged).
    bool unreadable = false;
};

/// The requests of the sync vault on the maker's server ("/sync.php"). Blobs are sealed and opened here; the
/// caller keeps the revision and decides what to do with the answers. Every call swallows its failures into
/// its result.
class VaultClient
{
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};
    /// The longest one request may take in all: a server that trickles its reply keeps the sync busy no longer.
    static constexpr std::chrono::milliseconds kDeadline{30000};

    /// Against the maker's server (`server` without trailing slash), the time taken from `clock`; `timeout` is
    /// both the connect and the receive time-out, `deadline` the whole request's.
    VaultClient(QString server, Clock &clock, SealedBlob blob = {}, std::chrono::milliseconds timeout = kTimeout,
                std::chrono::milliseconds deadline = kDeadline);
    /// The program's client: the built-in server and the system clock.
    VaultClient();

    /// Seals `files` as a fresh vault document and stores it unless `rev` is out of date.
    QCoro::Task<VaultUpload> upload(VaultRef vault, SyncFiles files, qint64 rev);
    /// Downloads and opens the vault.
    QCoro::Task<VaultFetch> fetch(VaultRef vault);
    /// The vault's revision (missing counts as 0); none on a failure or an answer without "ok".
    QCoro::Task<std::optional<qint64>> revision(QString vaultId);
    /// Writes `files` into another vault whatever its revision; false when the request failed.
    QCoro::Task<bool> push(VaultRef vault, SyncFiles files);

private:
    QCoro::Task<HttpAntwort> post(VaultRef vault, SyncFiles files, qint64 rev);
    HttpRequest request(QByteArray method, qint64 maxBodyBytes) const;

    HttpClient m_dio;
    Clock &m_clock;
    SealedBlob m_blob;
    std::chrono::milliseconds m_deadline;
};

} // namespace tolvek
