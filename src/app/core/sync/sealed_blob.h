#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tolvek {

/// The encrypted blob that devices exchange through the maker's server (the sync vault and pairing): padded
/// base64 of a fresh 12-byte nonce, the AES-256-GCM ciphertext of the UTF-8 text and the 16-byte tag, with no
/// additional data. Other devices read and write this exact form.
class SealedBlob
{
public:
    /// Gives a fresh nonce of the requested size; empty when none could be made.
    using NonceSource = std::function<QByteArray(qsizetype size)>;

    /// Nonces from the operating system's secure random source.
    SealedBlob();
    /// Nonces from `nonces` (tests use a fixed one to check known answers).
    explicit SealedBlob(NonceSource nonces);

    /// The blob of `plain` under the 32-byte `key`; nothing when the key or the nonce is unusable.
    std::optional<QString> seal(const QByteArray &key, const QString &plain) const;
    /// The text inside `blob`; nothing for bad base64, fewer than 28 bytes, a wrong key or a damaged blob, and
    /// text that is not valid UTF-8.
    static std::optional<QString> open(const QByteArray &key, const QString &blob);

private:
    NonceSource m_nonces;
};

} // namespace tolvek
