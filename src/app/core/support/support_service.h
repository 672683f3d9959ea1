#pragma once

#include "core/net/http_client.h"
#include "core/support/chat_thread.h"
#include "core/support/sprach_anhang.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

namespace tolvek {

class AppSettings;

/// The number of unread support messages. `melden` notifies on every call, also when the number stays the same:
/// a new message read elsewhere in between is still news to the badge and the notice.
class UngelesenZaehler : public ObservableSignal
{
public:
    int value() const { return m_wert; }
    void melden(int anzahl)
    {
        m_wert = anzahl;
        emit changed();
    }

private:
    int m_wert = 0;
};

/// One opened message of the customer's conversation.
struct ChatMessage
{
    qint64 id = 0;
    bool fromSupporter = false;
    QString body;
    QDateTime at;
    std::optional<SprachAnhang> anhang;

    /// The id, side and time of an entry of a message list (missing "at" is 0), without its body; none without a
    /// numeric "id".
    static std::optional<ChatMessage> kopfAus(const nlohmann::ordered_json &eintrag);
};

/// What a fetch brought: the messages, or why there are none.
struct ChatAbruf
{
    std::optional<QList<ChatMessage>> nachrichten;
    QString fehler;
};

/// The state of the chat channel after a key exchange.
enum class SupportKanal {
    bereit,       ///< the support side's key is known
    keinAnbieter, ///< the server answered but has no support key for this account
    keinNetz,     ///< no usable answer, or no own key
};

/// The customer's side of the support chat on the maker's server ("/chat.php", "/attach.php"): the conversation
/// is named by the account key (a digest of the access data), every message is sealed for the customer and the
/// support side (`ChatCrypto`). Holds the unread counter that the badge and the notice watch. No call throws;
/// only `fetch` reports a failure, the others answer neutrally. Test doubles derive from it (`install`).
class SupportService : public Seam<SupportService>
{
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};
    /// The message list carries the voice attachments; every other answer is a few fields.
    static constexpr qint64 kListeHoechstens = HttpRequest::kDefaultMaxBodyBytes;
    static constexpr qint64 kAntwortHoechstens = 64 * 1024;
    static inline const QString kUnlesbar =
        QStringLiteral("(nicht lesbar — von einem früheren Schlüssel dieses Geräts)");

    /// The program's service: the built-in server and the program's settings.
    SupportService();
    /// Against the maker's server `server` (without trailing slash) with the access data of `settings`.
    SupportService(QString server, AppSettings &settings, std::chrono::milliseconds timeout = kTimeout);
    SupportService(const SupportService &) = delete;
    SupportService &operator=(const SupportService &) = delete;
    virtual ~SupportService();

    UngelesenZaehler &ungelesen() { return m_ungelesen; }

    /// The account key of any access: lower-case hex SHA-256 of "<server>|<user>|<password>".
    static QString keyFuerListe(const QString &server, const QString &password, const QString &user);
    /// The account key that every request names instead of the current access's (the chat of a saved playlist);
    /// none or empty: the current access. Setting or clearing it forgets the support side's key, which belongs to
    /// the other conversation.
    void setAccountKeyOverride(std::optional<QString> key);
    std::optional<QString> accountKeyOverride() const { return m_override; }
    QString supporterPub() const { return m_supporterPub; }

    /// Asks how many support messages are unread and tells the counter; only with configured access.
    virtual QCoro::Task<> checkUnread();
    /// The messages newer than the id `since` (0: all), opened.
    virtual QCoro::Task<ChatAbruf> fetch(qint64 since);
    /// Tells the server that everything is read; the counter drops to 0 once it took that.
    virtual QCoro::Task<> markSeen();
    virtual QCoro::Task<SupportKanal> schluesselTauschen(QString name);
    /// True when the server took the sealed message.
    virtual QCoro::Task<bool> send(QString text, QString name);
    virtual QCoro::Task<bool> sendSprache(SprachAnhang anhang, QString name);
    /// The provider's name ("" when the server names none) for a known code; none otherwise.
    virtual QCoro::Task<std::optional<QString>> attachToReseller(QString code);
    /// Tells the server when the provider account expires; nothing without a date or configured access.
    virtual QCoro::Task<> reportExpiry(std::optional<QDateTime> expiry);

    // The supporter side ("/support.php"): a member of the support staff signs in and answers the customers'
    // threads. The session token stays in memory for the rest of the process and is never logged or stored.
    static inline const QString kKeineVerbindung = QStringLiteral("Keine Verbindung zum Server.");
    static inline const QString kFehlgeschlagen = QStringLiteral("Anmeldung fehlgeschlagen.");
    /// Signs in; none on success, else the German text that says why. With scheme 2 only a proof derived from the
    /// password leaves the device; a failed salt request signs in not at all.
    virtual QCoro::Task<std::optional<QString>> supporterLogin(QString user, QString password, QString otp,
                                                               QString ttl);
    /// The last sign-in failed for a missing or wrong one-time code.
    bool otpNeeded() const { return m_otpNeeded; }
    /// The customers' threads; none when the request failed.
    virtual QCoro::Task<std::optional<QList<ChatThread>>> supporterThreads();
    /// The messages of the customer `key` newer than `since`, as delivered; none when the request failed.
    virtual QCoro::Task<std::optional<QList<ChatMessage>>> supporterMessages(QString key, qint64 since);
    /// True when the server took the answer.
    virtual QCoro::Task<bool> supporterSend(QString key, QString body);

protected:
    /// For test doubles of the sign-in.
    void setOtpNeeded(bool an) { m_otpNeeded = an; }

private:
    QString accountKey() const;
    QCoro::Task<HttpAntwort> post(const QString &action, const nlohmann::ordered_json &body, const QString &path = {});
    /// Exchanges the keys first while there is no supporter key; false when no message can be sealed for one.
    QCoro::Task<bool> kanalBereit(QString name);
    /// The chat's "send" of a sealed message: `inhalt`'s fields between the access key and the message's keys.
    QCoro::Task<bool> versiegeltSenden(QString key, nlohmann::ordered_json inhalt, QString kCust, QString kSupp,
                                       QString name);
    /// A supporter request with the session token in "X-Support-Token" (empty without one).
    HttpRequest supporterOpts(QByteArray method, QString action) const;

    HttpClient m_dio;
    AppSettings &m_settings;
    UngelesenZaehler m_ungelesen;
    std::optional<QString> m_override;
    QString m_supporterPub;
    /// Raised with every change of the override: a key exchange that ends later belongs to the old conversation.
    int m_gespraech = 0;
    QString m_supporterToken;
    bool m_otpNeeded = false;
};

} // namespace tolvek
