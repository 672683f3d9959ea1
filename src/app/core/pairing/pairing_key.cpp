/*
 * Hashes the prefix and the code's UTF-8 bytes unchanged, so "ab" and "AB" give different keys.
 */
#include "core/pairing/pairing_key.h"

#include "core/crypto/crypto.h"

namespace tolvek {

QByteArray pairingKey(const QString &code)
{
    return crypto::sha256(QByteArrayLiteral("qvd-lunk-fob:") + code.toUtf8());
}

} // namespace tolvek
