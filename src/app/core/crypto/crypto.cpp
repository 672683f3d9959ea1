#include "core/crypto/crypto.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace tolvek::crypto {

namespace {

struct DigestCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestCtx = std::unique_ptr<EVP_MD_CTX, DigestCtxFree>;

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

auto *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

auto *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

bool validKeyAndNonce(const QByteArray &key, const QByteArray &nonce)
{
    return key.size() == kAesGcmKeyBytes && nonce.size() == kAesGcmNonceBytes;
}

} // namespace

QByteArray randomBytes(qsizetype count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count <= 0 || RAND_bytes(bytes(out), int(count)) != 1)
        return {};
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), bytes(out), &length, EVP_sha256(), nullptr) != 1)
        return {};
    out.resize(length);
    return out;
}

std::optional<QByteArray> sha256File(const QString &path)
{
    QFile file(path);
    DigestCtx ctx(EVP_MD_CTX_new());
    if (!ctx || !file.open(QIODevice::ReadOnly) || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(got)) != 1)
            return std::nullopt;
    }
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), bytes(out), &length) != 1)
        return std::nullopt;
    out.resize(length);
    return out;
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, qsizetype keyBytes)
{
    if (iterations < 1 || keyBytes < 1)
        return {};
    QByteArray out(keyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), bytes(salt), int(salt.size()), iterations,
                          EVP_sha256(), int(keyBytes), bytes(out)) != 1)
        return {};
    return out;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

std::optional<QByteArray> aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    if (!validKeyAndNonce(key, nonce))
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    QByteArray out(plain.size() + kAesGcmTagBytes, Qt::Uninitialized);
    int written = 0, tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), bytes(out), &written, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(out) + written, &tail) != 1)
        return std::nullopt;
    written += tail;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kAesGcmTagBytes), bytes(out) + written) != 1)
        return std::nullopt;
    out.resize(written + kAesGcmTagBytes);
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed)
{
    if (!validKeyAndNonce(key, nonce) || sealed.size() < kAesGcmTagBytes)
        return std::nullopt;
    const qsizetype cipherBytes = sealed.size() - kAesGcmTagBytes;
    QByteArray tag = sealed.right(kAesGcmTagBytes);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    QByteArray out(cipherBytes, Qt::Uninitialized);
    int written = 0, tail = 0;
    if (EVP_DecryptUpdate(ctx.get(), bytes(out), &written, bytes(sealed), int(cipherBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kAesGcmTagBytes), bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(out) + written, &tail) != 1)
        return std::nullopt;
    out.resize(written + tail);
    return out;
}

} // namespace tolvek::crypto
