/*
 * Wraps the OpenSSL functions the application uses, which are reached through a table that is null
 * when the library could not be loaded. The operations check that table and their input sizes
 * first, then call OpenSSL and report failure as an empty array, an empty optional or false,
 * without throwing an error of their own. OpenSSL objects are held by owning pointers, so early
 * returns free them too. Sealing and opening belong together: the tag that one appends is split
 * off and checked by the other.
 */
#include "core/crypto/crypto.h"

#include "core/crypto/openssl_library.h"

#include <QFile>

#include <memory>

namespace tolvek::crypto {

namespace {

// The objects below exist only when the library was loaded.
struct DigestCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { openSslFunctions()->mdCtxFree(ctx); }
};
using DigestCtx = std::unique_ptr<EVP_MD_CTX, DigestCtxFree>;

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { openSslFunctions()->cipherCtxFree(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { openSslFunctions()->pkeyFree(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { openSslFunctions()->pkeyCtxFree(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

auto *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

auto *bytes(QByteArray &data)
{
    // The non-const data() detaches a shared array first, so OpenSSL writes into this copy alone.
    return reinterpret_cast<unsigned char *>(data.data());
}

bool validKeyAndNonce(const QByteArray &key, const QByteArray &nonce)
{
    // OpenSSL gets bare pointers for key and nonce and reads the lengths it expects, so a shorter
    // array would be read past its end.
    return key.size() == kAesGcmKeyBytes && nonce.size() == kAesGcmNonceBytes;
}

} // namespace

QByteArray randomBytes(qsizetype count)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (count <= 0 || !ssl)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    // A failed call must not hand out the uninitialised buffer, so callers get an empty array and
    // have to check for it.
    if (ssl->randBytes(bytes(out), int(count)) != 1)
        return {};
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (!ssl)
        return {};
    // Sized for the largest digest OpenSSL offers and cut afterwards to the length reported, 32
    // bytes for SHA-256.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (ssl->digest(data.constData(), size_t(data.size()), bytes(out), &length, ssl->sha256(), nullptr) != 1)
        return {};
    out.resize(length);
    return out;
}

std::optional<QByteArray> sha256File(const QString &path)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (!ssl)
        return std::nullopt;
    QFile file(path);
    DigestCtx ctx(ssl->mdCtxNew());
    if (!ctx || !file.open(QIODevice::ReadOnly) || ssl->digestInit(ctx.get(), ssl->sha256(), nullptr) != 1)
        return std::nullopt;
    // The file is hashed in pieces of 65536 bytes, so its size does not decide how much memory is
    // needed.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        // A read error gives no digest at all, as a hash of the part read so far would look like a
        // valid result.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        if (ssl->digestUpdate(ctx.get(), chunk.constData(), size_t(got)) != 1)
            return std::nullopt;
    }
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (ssl->digestFinal(ctx.get(), bytes(out), &length) != 1)
        return std::nullopt;
    out.resize(length);
    return out;
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, qsizetype keyBytes)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (iterations < 1 || keyBytes < 1 || !ssl)
        return {};
    QByteArray out(keyBytes, Qt::Uninitialized);
    if (ssl->pbkdf2Hmac(password.constData(), int(password.size()), bytes(salt), int(salt.size()), iterations,
                        ssl->sha256(), int(keyBytes), bytes(out)) != 1)
        return {};
    return out;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    // The sizes are compared first, because the comparison reads the same number of bytes from
    // both arrays. Without the library the answer is false, even for equal arrays.
    return ssl && a.size() == b.size() && ssl->memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

void wipe(QByteArray &secret)
{
    if (secret.isEmpty())
        return;
    // cleanse is used because a compiler may drop an ordinary overwrite of memory that is not read
    // again. It has to run before clear(), which gives the buffer up.
    if (const OpenSslFunctions *ssl = openSslFunctions())
        ssl->cleanse(secret.data(), size_t(secret.size()));
    else
        secret.fill('\0');
    secret.clear();
}

QByteArray x25519PublicKey(const QByteArray &seed)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (seed.size() != kX25519Bytes || !ssl)
        return {};
    Pkey key(ssl->pkeyNewRawPrivate(EVP_PKEY_X25519, nullptr, bytes(seed), size_t(seed.size())));
    QByteArray out(kX25519Bytes, Qt::Uninitialized);
    size_t length = size_t(out.size());
    // The length goes in as the buffer's capacity and comes back as the bytes written, so it is
    // checked again after the call.
    if (!key || ssl->pkeyGetRawPublic(key.get(), bytes(out), &length) != 1 || length != size_t(kX25519Bytes))
        return {};
    return out;
}

QByteArray x25519SharedSecret(const QByteArray &seed, const QByteArray &peerPublicKey)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (seed.size() != kX25519Bytes || peerPublicKey.size() != kX25519Bytes || !ssl)
        return {};
    Pkey own(ssl->pkeyNewRawPrivate(EVP_PKEY_X25519, nullptr, bytes(seed), size_t(seed.size())));
    Pkey peer(ssl->pkeyNewRawPublic(EVP_PKEY_X25519, nullptr, bytes(peerPublicKey), size_t(peerPublicKey.size())));
    if (!own || !peer)
        return {};
    PkeyCtx ctx(ssl->pkeyCtxNew(own.get(), nullptr));
    QByteArray out(kX25519Bytes, Qt::Uninitialized);
    size_t length = size_t(out.size());
    // OpenSSL refuses an all-zero secret itself; the check below keeps that true whatever the provider.
    if (!ctx || ssl->deriveInit(ctx.get()) != 1 || ssl->deriveSetPeer(ctx.get(), peer.get()) != 1 ||
        ssl->derive(ctx.get(), bytes(out), &length) != 1 || length != size_t(kX25519Bytes) ||
        constantTimeEquals(out, QByteArray(kX25519Bytes, '\0'))) {
        // A derivation that fails late may already have left secret bytes in the buffer, so it is
        // wiped before the empty result is returned.
        wipe(out);
        return {};
    }
    return out;
}

QByteArray hkdfSha256(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, qsizetype length)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (length < 1 || !ssl)
        return {};
    // HKDF has no key object, so the context is made from the algorithm's number and the input key
    // is set as a parameter below. The parameters must be in place before derive runs.
    PkeyCtx ctx(ssl->pkeyCtxNewId(EVP_PKEY_HKDF, nullptr));
    QByteArray out(length, Qt::Uninitialized);
    size_t written = size_t(length);
    // HKDF yields at most 255 digest blocks, with SHA-256 255 * 32 = 8160 bytes; a longer request
    // fails in derive and gives an empty array.
    if (!ctx || ssl->deriveInit(ctx.get()) != 1 || ssl->hkdfSetMd(ctx.get(), ssl->sha256()) != 1 ||
        ssl->hkdfSetSalt(ctx.get(), bytes(salt), int(salt.size())) != 1 ||
        ssl->hkdfSetKey(ctx.get(), bytes(inputKey), int(inputKey.size())) != 1 ||
        ssl->hkdfAddInfo(ctx.get(), bytes(info), int(info.size())) != 1 ||
        ssl->derive(ctx.get(), bytes(out), &written) != 1 || written != size_t(length)) {
        wipe(out);
        return {};
    }
    return out;
}

bool ed25519Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (publicKey.size() != kEd25519PublicBytes || signature.size() != kEd25519SignatureBytes || !ssl)
        return false;
    Pkey key(ssl->pkeyNewRawPublic(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())));
    DigestCtx ctx(ssl->mdCtxNew());
    // No digest is named because Ed25519 does its own hashing, and the message is passed in one
    // call because the algorithm does not take it in pieces. Only 1 means a valid signature: a
    // mismatch gives 0 and an error may be negative, so the result must not be tested for being
    // non-zero.
    return key && ctx && ssl->digestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           ssl->digestVerify(ctx.get(), bytes(signature), size_t(signature.size()), bytes(message),
                             size_t(message.size())) == 1;
}

// Returns the ciphertext followed by the tag. The nonce is not part of the result, so the caller
// has to keep it for opening, and it must not be used twice with the same key, which would break
// GCM's protection. The optional tells failure apart from success.
std::optional<QByteArray> aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (!validKeyAndNonce(key, nonce) || !ssl)
        return std::nullopt;
    CipherCtx ctx(ssl->cipherCtxNew());
    if (!ctx || ssl->encryptInit(ctx.get(), ssl->aes256Gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    // GCM does not pad, so the ciphertext is as long as the plain text and only the tag adds to
    // it.
    QByteArray out(plain.size() + kAesGcmTagBytes, Qt::Uninitialized);
    int written = 0, tail = 0;
    if (ssl->encryptUpdate(ctx.get(), bytes(out), &written, bytes(plain), int(plain.size())) != 1 ||
        ssl->encryptFinal(ctx.get(), bytes(out) + written, &tail) != 1)
        return std::nullopt;
    written += tail;
    // The tag exists only once encryptFinal has run, and it is written directly behind the
    // ciphertext.
    if (ssl->cipherCtxCtrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kAesGcmTagBytes), bytes(out) + written) != 1)
        return std::nullopt;
    out.resize(written + kAesGcmTagBytes);
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed)
{
    const OpenSslFunctions *ssl = openSslFunctions();
    if (!validKeyAndNonce(key, nonce) || sealed.size() < kAesGcmTagBytes || !ssl)
        return std::nullopt;
    // Input of exactly the tag's size is allowed: it leaves 0 bytes of ciphertext and opens to an
    // empty array, which differs from the empty optional of a failure.
    const qsizetype cipherBytes = sealed.size() - kAesGcmTagBytes;
    QByteArray tag = sealed.right(kAesGcmTagBytes);
    CipherCtx ctx(ssl->cipherCtxNew());
    if (!ctx || ssl->decryptInit(ctx.get(), ssl->aes256Gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    QByteArray out(cipherBytes, Qt::Uninitialized);
    int written = 0, tail = 0;
    // decryptUpdate already writes plain text before anything has been verified. The tag has to be
    // set before decryptFinal, which does the check, so the output is returned only after that
    // call has succeeded.
    if (ssl->decryptUpdate(ctx.get(), bytes(out), &written, bytes(sealed), int(cipherBytes)) != 1 ||
        ssl->cipherCtxCtrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kAesGcmTagBytes), bytes(tag)) != 1 ||
        ssl->decryptFinal(ctx.get(), bytes(out) + written, &tail) != 1)
        return std::nullopt;
    out.resize(written + tail);
    return out;
}

QString openSslVersion()
{
    const OpenSslFunctions *ssl = openSslFunctions();
    // Without the library the bare name is returned, so the text is never empty for that reason.
    return ssl ? QString::fromLatin1(ssl->version(OPENSSL_VERSION)) : QStringLiteral("OpenSSL");
}

} // namespace tolvek::crypto
