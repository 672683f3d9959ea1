/*
 * Derives vault ids and keys from the settings by hashing an identity text under a prefix. Id and
 * key come from the same text under different prefixes, so knowing the id does not give the key.
 * An account key takes precedence over the user name and password of the access. The settings are
 * held by reference and must outlive the object.
 */
#include "core/sync/sync_identity.h"

#include "core/config/app_settings.h"
#include "core/crypto/crypto.h"

namespace tolvek {

namespace {

// Constants of the vault format, the same on every device.
constexpr char kAccountIdPrefix[] = "qvd-rlbn5:";
constexpr char kAccountKeyPrefix[] = "qvd-k7m8:";
constexpr char kLineIdPrefix[] = "qvd-rlbn:";
constexpr char kLineKeyPrefix[] = "qvd-k7m7:";
constexpr char kLegacyKeyPrefix[] = "qvd-k7m:";

// Every symbol here passes normalizedAccount() unchanged, so a generated account key is already in
// its normal form.
constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr int kAccountSymbols = 24;

QByteArray digest(const char *prefix, const QString &text)
{
    return crypto::sha256(QByteArray(prefix) + text.toUtf8());
}

VaultRef vault(QByteArray idDigest, QByteArray key)
{
    return {QString::fromLatin1(idDigest.toHex()), std::move(key)};
}

} // namespace

SyncIdentity::SyncIdentity(const AppSettings &settings) : m_settings(settings) {}

QString SyncIdentity::normalizedAccount(const QString &typed)
{
    // Full case mapping, so "ß" becomes "SS" as on the other devices.
    const QString upper = typed.trimmed().toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper)
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

QString SyncIdentity::neuesKonto()
{
    // 15 bytes are exactly 24 symbols of 5 bits.
    const QByteArray bytes = crypto::randomBytes(kAccountSymbols * 5 / 8);
    if (bytes.isEmpty())
        return {};
    QString out;
    out.reserve(kAccountSymbols);
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // Bits already written out may stay in the upper part and fall off the 32-bit buffer, as
        // the mask with 31 reads only the next five. After each byte 3, 1, 4, 2 and 0 bits are
        // left over, so every 5 bytes give 8 symbols.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.append(QLatin1Char(kBase32[(buffer >> bits) & 31]));
        }
    }
    return out;
}

std::optional<QString> SyncIdentity::identity() const
{
    QString account = normalizedAccount(m_settings.syncKonto.text());
    if (account.isEmpty())
        return std::nullopt;
    return account;
}

QString SyncIdentity::lineId() const
{
    return m_settings.xtreamUsername.text().trimmed() + QLatin1Char('|') + m_settings.xtreamPassword.text().trimmed();
}

QString SyncIdentity::legacyLine() const
{
    return m_settings.xtreamHost + QLatin1Char('|') + m_settings.xtreamUsername.text() + QLatin1Char('|') +
           m_settings.xtreamPassword.text();
}

VaultRef SyncIdentity::current() const
{
    // Id and key are made from one reading of the account, so the two belong together.
    if (const std::optional<QString> account = identity())
        return vault(digest(kAccountIdPrefix, *account), digest(kAccountKeyPrefix, *account));
    return line();
}

VaultRef SyncIdentity::line() const
{
    const QString id = lineId();
    return vault(digest(kLineIdPrefix, id), digest(kLineKeyPrefix, id));
}

VaultRef SyncIdentity::legacy() const
{
    const QString text = legacyLine();
    return vault(digest("", text), digest(kLegacyKeyPrefix, text));
}

bool SyncIdentity::enabled() const
{
    if (!m_settings.isConfigured())
        return false;
    // With no account and both parts blank, lineId() would be just "|", and everyone in that state
    // would get the same vault.
    return identity() || !m_settings.xtreamUsername.text().trimmed().isEmpty() ||
           !m_settings.xtreamPassword.text().trimmed().isEmpty();
}

} // namespace tolvek
