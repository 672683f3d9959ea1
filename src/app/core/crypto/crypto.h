#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

/// The one wrapper around OpenSSL's EVP interface. Functions report failure by an empty result and never throw.
namespace tolvek::crypto {

constexpr qsizetype kAesGcmKeyBytes = 32;
constexpr qsizetype kAesGcmNonceBytes = 12;
constexpr qsizetype kAesGcmTagBytes = 16;
constexpr qsizetype kX25519Bytes = 32;
constexpr qsizetype kEd25519PublicBytes = 32;
constexpr qsizetype kEd25519SignatureBytes = 64;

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

/// Overwrites the bytes of a secret that is no longer needed (in a way the compiler does not drop) and empties it.
void wipe(QByteArray &secret);

/// The 32-byte X25519 public key of the private key `seed` (32 raw bytes); empty on failure.
QByteArray x25519PublicKey(const QByteArray &seed);

/// The 32-byte X25519 shared secret of the private key `seed` and the peer's public key; empty on failure, also
/// for a peer key of a small order (an all-zero secret).
QByteArray x25519SharedSecret(const QByteArray &seed, const QByteArray &peerPublicKey);

/// HKDF with HMAC-SHA256 (extract and expand): `length` bytes; empty on failure or when the length is not positive.
QByteArray hkdfSha256(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, qsizetype length);

/// Whether `signature` is a valid Ed25519 signature of `message` under the 32-byte `publicKey`.
bool ed25519Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

/// AES-256-GCM without additional data: the ciphertext followed by the 16-byte tag.
std::optional<QByteArray> aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain);

/// Opens what `aesGcmSeal` made; nothing when the key, nonce or tag do not match.
std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed);

/// The version text of the OpenSSL in use ("OpenSSL 3.0.x …"); "OpenSSL" alone when it cannot be loaded.
QString openSslVersion();

} // namespace tolvek::crypto
