#pragma once

#include "core/utils/pending_results.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvek {

class SecretStore;

/// A message sealed for the customer and for one recipient: the box and the content key wrapped for each.
struct ChatVersiegelt
{
    QString body;
    QString kCust;
    QString kSupp;
};

/// A message with a sealed attachment under the same content key.
struct ChatVersiegeltMitAnhang
{
    QString anhang;
    QString body;
    QString kCust;
    QString kSupp;
};

/// A sealed report: the text, the log (none when there was none) and the content key wrapped for each server
/// key, in the order of the keys.
struct ChatBericht
{
    QString body;
    QList<std::pair<QString, QString>> keys;
    std::optional<QString> log;
};

/// Opens boxes sealed for this installation. It holds the long-term private key, shares it with its copies and
/// wipes it when the last one goes; it only reads, so it may open on a worker thread.
class ChatOeffner
{
public:
    /// An opener without a key: it opens nothing.
    ChatOeffner() = default;
    /// The plain bytes of `box` opened with the content key in the wrapped key `packung`; none when anything
    /// does not fit (bad base64, too short, another key, a failed tag).
    std::optional<QByteArray> bytes(const QString &packung, const QString &box) const;
    /// The same, decoded as UTF-8; none for malformed UTF-8.
    std::optional<QString> text(const QString &packung, const QString &box) const;

private:
    friend class ChatCrypto;
    struct Saat;
    explicit ChatOeffner(std::shared_ptr<const Saat> saat) : m_saat(std::move(saat)) {}
    std::shared_ptr<const Saat> m_saat;
};

/// The end-to-end sealing of the support chat, remote help, remote configuration and reports. It owns the
/// installation's long-term X25519 key, whose seed lives in the secure key store; a box is AES-256-GCM under a
/// content key drawn per call, and the content key is wrapped for each recipient under HKDF-SHA256 of an X25519
/// secret with an ephemeral key of that call. Every failure is a null result.
class ChatCrypto
{
public:
    static ChatCrypto &instance();

    /// The own public key as base64; loads the key pair on the first successful call. Null while the key store
    /// gives no usable seed (nothing is cached then, so the next call tries again).
    QCoro::Task<std::optional<QString>> oeffentlicher();
    QCoro::Task<std::optional<ChatVersiegelt>> verschluesseln(QString text, QString empfaenger);
    QCoro::Task<std::optional<ChatVersiegeltMitAnhang>> verschluesselnMitAnhang(QString text, QByteArray anhang,
                                                                                QString empfaenger);
    QCoro::Task<std::optional<ChatBericht>> versiegelnBericht(QString text, std::optional<QString> log,
                                                              QStringList empfaenger);
    /// Null until `oeffentlicher` has loaded the key in this process.
    QCoro::Task<std::optional<QString>> entschluesseln(QString packung, QString box);
    QCoro::Task<std::optional<QByteArray>> entschluesselnBytes(QString packung, QString box);
    /// The opener of the loaded key; none before `oeffentlicher` has loaded it.
    std::optional<ChatOeffner> oeffner() const;

    /// The source of random bytes (tests give fixed bytes for known answers); nullptr: the system's.
    using Zufall = std::function<QByteArray(qsizetype)>;
    void setZufall(Zufall zufall);
    /// Replaces the key store (tests install a fake) and forgets the loaded key.
    void setStore(std::shared_ptr<SecretStore> store);

    static inline const QString kEintrag = QStringLiteral("qvn_chat_x25519_saat");

private:
    ChatCrypto();
    QCoro::Task<std::optional<QString>> geteiltesLaden();
    QCoro::Task<std::optional<QString>> laden();
    Zufall zufallsQuelle() const;
    void keinSchluessel(const QString &fehler);

    std::shared_ptr<SecretStore> m_store;
    Zufall m_zufall;
    std::shared_ptr<const ChatOeffner::Saat> m_saat;
    PendingResults<int, std::optional<QString>> m_laden;
    /// Raised by `setStore`: a load still under way for the old store keeps nothing.
    int m_generation = 0;
    /// The reason last noted for having no key with this store.
    std::optional<QString> m_gemeldet;
};

} // namespace tolvek
