#pragma once

#include "core/net/http_client.h"
#include "core/sync/sealed_blob.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class AppSettings;

/// The access data another device handed over by pairing; texts are empty and lists empty when the sender left
/// them out.
struct PairTransfer
{
    std::optional<int> dlMax;
    bool hidden = false;
    QString host;
    QStringList hostmode;
    QStringList hosts;
    QStringList hostshow;
    QString m3u;
    QString pass;
    QString tmdb;
    QString user;

    bool operator==(const PairTransfer &) const = default;
};

/// Moves the access data of one device to another through a short code: the sender seals them under a key derived
/// from the code and drops the blob at the maker's server ("/pair.php"), the receiver takes it from there. The
/// server only relays the blob; other devices speak the same format, so code, key and payload are fixed.
/// Every call swallows its failures into its result; send and poll may be replaced in tests.
class PairService
{
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};
    static constexpr int kCodeLength = 12;
    /// Sending needs only this many significant characters of the typed code.
    static constexpr int kMinCodeLength = 6;
    /// Without 0, 1, I, L, O and U, which are easily mistaken.
    static inline const QString kAlphabet = QStringLiteral("23456789ABCDEFGHJKMNPQRSTVWXYZ");
    static inline const QString kQrPrefix = QStringLiteral("qvn:pair:");

    static inline const QString kCodeFehlt = QStringLiteral("Bitte den Code von der Box eingeben.");
    static inline const QString kVersiegelt =
        QStringLiteral("Diese Line ist vom Verkaeufer versiegelt und kann nicht uebertragen werden. Auf dem anderen "
                       "Geraet bitte die Ferneinrichtung (Box-Nummer) nutzen.");
    static inline const QString kKeinZugang = QStringLiteral("Auf diesem Geraet sind keine Zugangsdaten gespeichert.");
    static inline const QString kFehlgeschlagen = QStringLiteral("Uebertragung fehlgeschlagen.");
    static inline const QString kKeineVerbindung = QStringLiteral("Keine Verbindung zum Server.");

    /// Gives `count` bytes from a secure random source; empty on failure.
    using RandomSource = std::function<QByteArray(qsizetype count)>;

    /// Against the maker's server (`server` without trailing slash), with the access data of `settings`.
    PairService(QString server, AppSettings &settings, RandomSource random = {}, SealedBlob blob = {},
                std::chrono::milliseconds timeout = kTimeout);
    virtual ~PairService() = default;
    PairService(const PairService &) = delete;
    PairService &operator=(const PairService &) = delete;

    /// The program's service: the built-in server and the program's settings, made on first use.
    static PairService &instance();

    /// A fresh code of `kCodeLength` symbols of `kAlphabet`, each drawn uniformly; empty when the random source
    /// fails.
    QString newCode() const;
    /// The code as the user may type it (blanks, hyphens, lower case): upper case, only A–Z and 0–9.
    static QString normalized(const QString &typed);

    /// Seals this device's access data under the typed code and leaves them at the server: the text for the user
    /// when that was refused or failed, nothing when the server stored them.
    virtual QCoro::Task<std::optional<QString>> send(QString code);
    /// What a sender left under the receiver's `code`; nothing while there is none and on every failure alike.
    virtual QCoro::Task<std::optional<PairTransfer>> poll(QString code);

    /// Stores a received transfer: the film-metadata key when given, then the playlist, or else the provider
    /// account, then pulls the synchronised profiles of the new access. False, and nothing pulled, when the settings
    /// could not be written.
    QCoro::Task<bool> apply(PairTransfer transfer);

private:
    QCoro::Task<std::optional<QString>> put(QString code, QString payload);

    HttpClient m_dio;
    AppSettings &m_settings;
    RandomSource m_random;
    SealedBlob m_blob;
};

} // namespace tolvek
