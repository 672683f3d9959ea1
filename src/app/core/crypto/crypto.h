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

/// AES-256-GCM without additional data: the ciphertext followed by the 16-byte tag.
std::optional<QByteArray> aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain);

/// Opens what `aesGcmSeal` made; nothing when the key, nonce or tag do not match.
std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed);

} // namespace tolvek::crypto
