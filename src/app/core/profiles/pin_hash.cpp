/*
 * Turns a PIN into a salted PBKDF2 text and checks an entry against it. The text is the marker,
 * the iteration count, the salt and the key, the last two in Base64, with "$" between them. The
 * check takes its parameters from the stored text and derives the key again; a stored value
 * without the marker is compared directly with the entry.
 */
#include "core/profiles/pin_hash.h"

#include "core/crypto/crypto.h"

#include <QStringList>

namespace tolvek {

namespace {

const QString kMarke = QStringLiteral("pbkdf2-sha256$");
constexpr qsizetype kSaltBytes = 16;
constexpr qsizetype kKeyBytes = 32;
constexpr int kMinIterationen = 1'000;
constexpr int kMaxIterationen = 1'000'000;

// Malformed and empty input both give none, so callers have one failure to test.
std::optional<QByteArray> base64(const QString &text)
{
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

} // namespace

QString PinHash::hash(const QString &pin)
{
    const QByteArray salt = crypto::randomBytes(kSaltBytes);
    // An empty result means that hashing failed; callers must not store it as a hash.
    if (salt.size() != kSaltBytes)
        return {};
    const QByteArray key = crypto::pbkdf2Sha256(pin.toUtf8(), salt, kIterationen, kKeyBytes);
    if (key.size() != kKeyBytes)
        return {};
    // Storing the count lets old hashes still match after kIterationen changes, as long as it
    // stays within the limits that passt() accepts.
    return kMarke + QString::number(kIterationen) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool PinHash::istHash(const QString &stored)
{
    return stored.startsWith(kMarke);
}

bool PinHash::passt(const QString &stored, const QString &eingabe)
{
    if (stored.isEmpty() || eingabe.isEmpty())
        return false;
    if (!istHash(stored)) {
        // Digests of equal length, so that the comparison does not even tell the length.
        return crypto::constantTimeEquals(crypto::sha256(stored.toUtf8()), crypto::sha256(eingabe.toUtf8()));
    }
    // The marker ends in "$" itself, so cutting it off leaves exactly count, salt and key.
    const QStringList teile = stored.mid(kMarke.size()).split(QLatin1Char('$'));
    if (teile.size() != 3)
        return false;
    bool zahl = false;
    const int iterationen = teile[0].toInt(&zahl);
    // The upper limit bounds how long a stored text can keep the derivation busy.
    if (!zahl || iterationen < kMinIterationen || iterationen > kMaxIterationen)
        return false;
    const std::optional<QByteArray> salt = base64(teile[1]);
    const std::optional<QByteArray> key = base64(teile[2]);
    if (!salt || !key || key->size() < 16 || key->size() > 64)
        return false;
    // Derived at the stored key's length, so that both sides of the comparison match in size.
    const QByteArray abgeleitet = crypto::pbkdf2Sha256(eingabe.toUtf8(), *salt, iterationen, key->size());
    return !abgeleitet.isEmpty() && crypto::constantTimeEquals(abgeleitet, *key);
}

} // namespace tolvek
