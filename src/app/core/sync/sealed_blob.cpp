/*
 * Seals a text into one base64 string and opens it again. The nonce travels in front of the
 * ciphertext, so open() needs only the key and the blob.
 */
#include "core/sync/sealed_blob.h"

#include "core/crypto/crypto.h"

#include <QStringDecoder>

namespace tolvek {

SealedBlob::SealedBlob() : m_nonces(&crypto::randomBytes) {}

SealedBlob::SealedBlob(NonceSource nonces) : m_nonces(std::move(nonces)) {}

std::optional<QString> SealedBlob::seal(const QByteArray &key, const QString &plain) const
{
    const QByteArray nonce = m_nonces(crypto::kAesGcmNonceBytes);
    // open() splits at this fixed length, so a nonce of any other size would give a blob that
    // cannot be opened.
    if (nonce.size() != crypto::kAesGcmNonceBytes)
        return std::nullopt;
    const std::optional<QByteArray> sealed = crypto::aesGcmSeal(key, nonce, plain.toUtf8());
    if (!sealed)
        return std::nullopt;
    return QString::fromLatin1((nonce + *sealed).toBase64());
}

std::optional<QString> SealedBlob::open(const QByteArray &key, const QString &blob)
{
    const auto decoded = QByteArray::fromBase64Encoding(blob.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text gives exactly 12 + 16 = 28 bytes and still passes.
    if (!decoded || decoded.decoded.size() < crypto::kAesGcmNonceBytes + crypto::kAesGcmTagBytes)
        return std::nullopt;
    const QByteArray &raw = decoded.decoded;
    const std::optional<QByteArray> plain =
        crypto::aesGcmOpen(key, raw.left(crypto::kAesGcmNonceBytes), raw.mid(crypto::kAesGcmNonceBytes));
    if (!plain)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(*plain);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace tolvek
