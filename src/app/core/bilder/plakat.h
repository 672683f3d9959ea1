#pragma once

#include "core/net/http_types.h"
#include "core/utils/pending_results.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace tolvek {

class BildSpeicher;

/// A loaded picture, or the reason why there is none (the poster view then shows its placeholder).
struct BildErgebnis
{
    QImage bild;
    QString fehler;

    bool ok() const { return fehler.isEmpty(); }
};

/// The image source of every poster, cover, logo and icon: from the disk cache when the picture is there, else
/// from the network, stored for next time. Two sources are the same when their addresses are; the request headers
/// (for pictures on network shares) take no part in that.
class Plakat
{
public:
    /// Turns encoded bytes into a picture, a null image when they are none. Runs on a worker thread.
    using Decoder = std::function<QImage(const QByteArray &)>;

    explicit Plakat(QString adresse, QList<HttpHeader> headers = {});

    const QString &adresse() const { return m_adresse; }
    const QList<HttpHeader> &headers() const { return m_headers; }

    /// The picture of the address, through the disk cache of `speicher` (the process's one by default).
    QCoro::Task<BildErgebnis> loadImage(Decoder decode, BildSpeicher *speicher = nullptr) const;

    /// Decodes the usual formats; with a cache width above 0 the picture is scaled down to that width while it is
    /// decoded, keeping its aspect ratio.
    static Decoder decoder(int cacheBreite = 0);

    bool operator==(const Plakat &other) const { return m_adresse == other.m_adresse; }

private:
    static QCoro::Task<BildErgebnis> laden(Plakat plakat, Decoder decode, BildSpeicher *speicher);

    QString m_adresse;
    QList<HttpHeader> m_headers;
};

size_t qHash(const Plakat &plakat, size_t seed = 0);

/// The disk cache of the posters: the folder "plakate" in the user's temporary folder, one file per address named
/// by its SHA-256, and a clean-up that keeps the folder small. Downloads of one address are shared while they run.
class BildSpeicher
{
public:
    /// Largest answer that is stored; larger ones are shown all the same.
    static constexpr qint64 kSpeicherGrenze = 4 * 1024 * 1024;
    /// Larger answers are not even shown: the download is aborted.
    static constexpr qint64 kDownloadGrenze = 16 * 1024 * 1024;
    static constexpr qint64 kAufraeumenAb = 150 * 1024 * 1024;
    static constexpr qint64 kAufraeumenAuf = 110 * 1024 * 1024;
    static inline const QString kOrdnerName = QStringLiteral("plakate");
    static inline const QString kTeilEndung = QStringLiteral(".teil");

    /// The folder goes below `basis`; empty means the user's temporary folder (`AppPaths::tempDir`).
    explicit BildSpeicher(QString basis = {});
    BildSpeicher(const BildSpeicher &) = delete;
    BildSpeicher &operator=(const BildSpeicher &) = delete;

    static BildSpeicher &instance();

    /// The folder, opened (created owner-only) on the first call; every later call gets the same answer. None when
    /// it cannot be had or is not the user's own.
    QCoro::Task<std::optional<QString>> ordner();
    /// The cache file of the address; none without a folder.
    QCoro::Task<std::optional<QString>> datei(QString adresse);
    /// The file name of an address: its SHA-256 in lower-case hexadecimal.
    static QString schluessel(const QString &adresse);
    /// Above 150 MiB, deletes the least recently served files until at most 110 MiB remain, and notes it.
    QCoro::Task<> aufraeumen();

private:
    friend class Plakat;

    struct Download
    {
        QByteArray bytes;
        QString fehler;
    };

    /// Fetches the address and stores a small enough answer before any caller sees it.
    QCoro::Task<Download> herunterladen(Plakat plakat, std::optional<QString> datei);
    static QCoro::Task<Download> holen(Plakat plakat, std::optional<QString> datei);
    std::optional<QString> oeffnen() const;

    QString m_basis;
    std::optional<std::optional<QString>> m_ordner;
    PendingResults<QString, Download> m_downloads;
};

} // namespace tolvek
