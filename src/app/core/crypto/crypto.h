#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

/// The one wrapper around OpenSSL's EVP interface. Functions report failure by an empty result and never throw.
namespace tolvek::crypto {

constexpr qsizetype kAesGcmKeyBytes = 32;
constexpr qsizetype kAesGcmNonceBytes = 12;
constexpr qsizetype kAesGcmTagBytes = 16;

/// `count` bytes from the operating system's secure random source; empty on failure.
QByteArray randomBytes(qsizetype count);

/// The 32-byte SHA-256 digest of `data`.
QByteArray sha256(const QByteArray &data);

/// The SHA-256 digest of a file, read as a stream; nothing when it cannot be read to its end.
std::optional<QByteArray> sha256File(const QString &path);

/// PBKDF2-HMAC-SHA256: `keyBytes` bytes derived from `password` and `salt` in `iterations` rounds; empty on failure
/// or when the count or the length is not positive.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, qsizetype keyBytes);

/// Whether `a` and `b` hold the same bytes, in a time that does not depend on where they differ. Values of
/// different lengths differ at once: callers compare values of a fixed length (digests, derived keys).
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

/// AES-256-GCM without additional data: the ciphertext followed by the 16-byte tag.
std::optional<QByteArray> aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain);

/// Opens what `aesGcmSeal` made; nothing when the key, nonce or tag do not match.
std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed);

} // namespace tolvek::crypto
