/*
 * Encrypts short secrets for storage under a single key that lives in the system's key store.
 * oeffnen has to finish first, because it alone obtains the key; the other methods merely test
 * whether there is one. Code that loads and saves settings goes through openStored and
 * sealForStorage, which carry an unreadable sealed text from the read to the next write. A session
 * without a key leaves one note in the crash log, while the single causes go to the debug output.
 */
#include "core/config/geheimfach.h"

#include "core/config/keychain_secret_store.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/mit_frist.h"

#include <QDebug>
#include <QFile>
#include <QStringDecoder>

#include <utility>

namespace tolvek {

namespace {

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // Qt skips illegal characters by default, which would turn almost any text after the prefix
    // into bytes. Aborting instead lets hatSiegelForm tell a password that begins with the prefix
    // from a sealed value. Characters outside Latin-1 become "?", which is no base64 either.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// Serves the time-out of the read and of the write alike. The limit of 20,000 ms appears in the
// note as "20 s".
QString keineAntwort()
{
    qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (keine Antwort)");
    return QStringLiteral("Geheimfach: Schluesselbund antwortet nicht innerhalb von %1 s, Zugangsdaten werden in "
                          "dieser Sitzung unverschluesselt gespeichert")
        .arg(Geheimfach::kSpeicherFristMs / 1000);
}

} // namespace

Geheimfach::Geheimfach() : m_store(std::make_shared<KeychainSecretStore>()), m_scheduler(&Scheduler::system()) {}

Geheimfach &Geheimfach::instance()
{
    static Geheimfach fach;
    return fach;
}

void Geheimfach::setStore(std::shared_ptr<SecretStore> store, Scheduler *scheduler)
{
    m_store = std::move(store);
    m_scheduler = scheduler ? scheduler : &Scheduler::system();
    // The key belongs to the store it came from, so both are replaced together. Clearing
    // m_attempted makes the next oeffnen ask the new store; the check for sealed values stays
    // installed.
    m_key.reset();
    m_attempted = false;
}

void Geheimfach::setSealedValuesCheck(SealedValuesCheck check)
{
    m_sealedValuesCheck = std::move(check);
}

bool Geheimfach::istVerschlossen(const QString &text)
{
    return text.startsWith(kPrefix);
}

bool Geheimfach::hatSiegelForm(const QString &text)
{
    if (!istVerschlossen(text))
        return false;
    const std::optional<QByteArray> raw = decodeBase64(text.mid(kPrefix.size()));
    // Sealing an empty text would still yield a nonce and a tag, so their sum is the smallest
    // length a sealed value can have.
    return raw && raw->size() >= crypto::kAesGcmNonceBytes + crypto::kAesGcmTagBytes;
}

// Sealed values are JSON strings, so one shows as a quote directly followed by the prefix.
bool Geheimfach::fileHoldsSealedValue(const QString &path)
{
    // The quote keeps a prefix in the middle of a string from counting. A plain password that
    // begins with the prefix does count, which errs on the side of making no new key.
    const QByteArray marker = '"' + kPrefix.toLatin1();
    for (const QString &candidate : {path, path + QStringLiteral(".bak")}) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(marker))
            return true;
    }
    return false;
}

QCoro::Task<void> Geheimfach::oeffnen()
{
    if (m_attempted)
        co_return;
    // Several callers may arrive while the first one waits for the store. They queue here, and the
    // second test sends them back once it is done, so the store is asked once and two keys are
    // never created side by side.
    const AsyncMutex::Guard guard = co_await m_opening.lock();
    if (m_attempted)
        co_return;
    QString note;
    try {
        note = co_await openKey();
    } catch (...) {
        m_key.reset();
    }
    // Set after a failure too, so the session stays without a key instead of prompting or waiting
    // again at each call. Only setStore allows another attempt.
    m_attempted = true;
    if (!m_key)
        CrashLog::note(note.isEmpty() ? QStringLiteral("Geheimfach: kein sicherer Schluesselspeicher, Zugangsdaten "
                                                       "werden in dieser Sitzung unverschluesselt gespeichert")
                                      : note);
}

// A new key is made only when the store says the entry does not exist and no sealed value is stored: replacing a
// key that merely could not be read (locked key ring, dismissed prompt, no service, damaged entry) would make
// every sealed value in every file unreadable. Gives the log note for a missing key, or "" for the plain one.
QCoro::Task<QString> Geheimfach::openKey()
{
    // The local pointer keeps this store alive while the coroutine is suspended, even if setStore
    // replaces the member meanwhile, and the write below reaches the same store as the read.
    const std::shared_ptr<SecretStore> store = m_store;
    const std::optional<SecretLookup> antwort =
        co_await mitFrist(*m_scheduler, Geheimfach::kSpeicherFristMs, store->read(kEntryName), store);
    if (!antwort)
        co_return keineAntwort();
    const SecretLookup &found = *antwort;
    if (found.status == SecretLookup::Status::Found) {
        const std::optional<QByteArray> key = decodeBase64(found.value);
        // The length must match exactly: an entry that decodes to 31 bytes instead of 32 is
        // treated as damaged and left in the store as it is.
        if (!found.value.isEmpty() && key && key->size() == crypto::kAesGcmKeyBytes) {
            m_key = *key;
            co_return QString();
        }
        qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (Eintrag beschaedigt)");
        co_return QString();
    }
    if (found.status == SecretLookup::Status::Failed) {
        qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (%1)").arg(found.error);
        co_return QString();
    }
    // Found and Failed have returned above. The check is optional, and calling an empty
    // std::function would throw, so it is tested first.
    if (m_sealedValuesCheck && m_sealedValuesCheck()) {
        qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (Schluessel nicht gefunden)");
        co_return QStringLiteral("Geheimfach: Schluessel im Schluesselbund nicht gefunden, obwohl verschlossene "
                                 "Werte gespeichert sind; sie bleiben unveraendert, kein neuer Schluessel");
    }
    const QByteArray fresh = crypto::randomBytes(crypto::kAesGcmKeyBytes);
    // randomBytes signals failure with an empty array; stopping here keeps an empty key out of the
    // store.
    if (fresh.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (kein Zufall)");
        co_return QString();
    }
    // A key whose write was not confirmed is not used: it may never have reached the store.
    const std::optional<SecretWrite> written =
        co_await mitFrist(*m_scheduler, Geheimfach::kSpeicherFristMs,
                          store->write(kEntryName, QString::fromLatin1(fresh.toBase64())), store);
    if (!written)
        co_return keineAntwort();
    if (!written->ok) {
        qDebug().noquote() << QStringLiteral("Geheimfach: kein sicherer Speicher (%1)").arg(written->error);
        co_return QString();
    }
    m_key = fresh;
    co_return QString();
}

QCoro::Task<QString> Geheimfach::verschliessen(QString text)
{
    // A password may well begin with the prefix: only a text that opens here, or one in the full sealed form (a
    // value of another device, kept as it is), counts as sealed already.
    if (text.isEmpty() || !m_key || oeffne(text) || hatSiegelForm(text))
        co_return text;
    // GCM loses its protection when a nonce repeats under the same key, so each value gets a new
    // one. Sealing the same text twice therefore gives two different results: compare opened
    // texts, not sealed ones.
    const QByteArray nonce = crypto::randomBytes(crypto::kAesGcmNonceBytes);
    const std::optional<QByteArray> sealed =
        nonce.isEmpty() ? std::nullopt : crypto::aesGcmSeal(*m_key, nonce, text.toUtf8());
    if (!sealed) {
        qDebug().noquote() << QStringLiteral("Geheimfach: verschliessen fehlgeschlagen (AES-GCM)");
        co_return text;
    }
    // oeffne cuts the nonce off the front and takes the rest as ciphertext with tag. Changing this
    // order would leave stored values unreadable.
    co_return kPrefix + QString::fromLatin1((nonce + *sealed).toBase64());
}

QCoro::Task<QString> Geheimfach::aufschliessen(QString text)
{
    if (text.isEmpty() || !istVerschlossen(text))
        co_return text;
    // A failed opening becomes "" here; a caller that has to keep the sealed text uses openStored
    // instead.
    co_return oeffne(text).value_or(QString());
}

std::optional<QString> Geheimfach::oeffne(const QString &text) const
{
    if (!m_key || !istVerschlossen(text))
        return std::nullopt;
    const auto fail = [](const QString &why) -> std::optional<QString> {
        qDebug().noquote() << QStringLiteral("Geheimfach: aufschliessen fehlgeschlagen (%1)").arg(why);
        return std::nullopt;
    };
    const std::optional<QByteArray> raw = decodeBase64(text.mid(kPrefix.size()));
    if (!raw)
        return fail(QStringLiteral("base64"));
    // Below this length the split further down could not give a whole nonce and a whole tag.
    if (raw->size() < crypto::kAesGcmNonceBytes + crypto::kAesGcmTagBytes)
        return fail(QStringLiteral("zu kurz"));
    // GCM verifies the tag while decrypting, so a wrong key and altered data look the same; the
    // message therefore names both.
    const std::optional<QByteArray> plain =
        crypto::aesGcmOpen(*m_key, raw->left(crypto::kAesGcmNonceBytes), raw->mid(crypto::kAesGcmNonceBytes));
    if (!plain)
        return fail(QStringLiteral("Schluessel oder Pruefsumme"));
    // Stateless makes a character cut off at the end an error. Otherwise the decoder would keep
    // the partial bytes for a next call that does not come.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on the conversion to QString, so the type must be spelled out and hasError
    // asked only afterwards.
    QString result = decoder(*plain);
    if (decoder.hasError())
        return fail(QStringLiteral("UTF-8"));
    return result;
}

QCoro::Task<SealedValue> Geheimfach::openStored(QString stored)
{
    SealedValue value(co_await aufschliessen(stored));
    // verschliessen never seals an empty text, so an empty result for a prefixed one means that it
    // did not open.
    if (value.m_text.isEmpty() && istVerschlossen(stored))
        value.m_unopened = stored;
    co_return value;
}

QCoro::Task<QString> Geheimfach::sealForStorage(SealedValue value)
{
    // The kept text must come first: m_text is empty in that state, and sealing it would overwrite
    // the stored secret with "".
    if (!value.m_unopened.isEmpty())
        co_return value.m_unopened;
    co_return co_await verschliessen(value.m_text);
}

} // namespace tolvek
