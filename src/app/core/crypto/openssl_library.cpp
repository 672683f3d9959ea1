#include "core/crypto/openssl_library.h"

#include <QLibrary>

namespace tolvek {

namespace {

template <class F> bool resolve(QLibrary &library, const char *name, F &into)
{
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

const OpenSslFunctions *load()
{
    // The major version is the interface the headers describe.
    static QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    static OpenSslFunctions f;
    const bool complete =
        library.load() && resolve(library, "RAND_bytes", f.randBytes) && resolve(library, "EVP_sha256", f.sha256) &&
        resolve(library, "EVP_aes_256_gcm", f.aes256Gcm) && resolve(library, "EVP_Digest", f.digest) &&
        resolve(library, "EVP_MD_CTX_new", f.mdCtxNew) && resolve(library, "EVP_MD_CTX_free", f.mdCtxFree) &&
        resolve(library, "EVP_DigestInit_ex", f.digestInit) && resolve(library, "EVP_DigestUpdate", f.digestUpdate) &&
        resolve(library, "EVP_DigestFinal_ex", f.digestFinal) &&
        resolve(library, "EVP_DigestVerifyInit", f.digestVerifyInit) &&
        resolve(library, "EVP_DigestVerify", f.digestVerify) && resolve(library, "PKCS5_PBKDF2_HMAC", f.pbkdf2Hmac) &&
        resolve(library, "CRYPTO_memcmp", f.memcmp) && resolve(library, "OPENSSL_cleanse", f.cleanse) &&
        resolve(library, "OpenSSL_version", f.version) &&
        resolve(library, "EVP_PKEY_new_raw_private_key", f.pkeyNewRawPrivate) &&
        resolve(library, "EVP_PKEY_new_raw_public_key", f.pkeyNewRawPublic) &&
        resolve(library, "EVP_PKEY_get_raw_public_key", f.pkeyGetRawPublic) &&
        resolve(library, "EVP_PKEY_free", f.pkeyFree) && resolve(library, "EVP_PKEY_CTX_new", f.pkeyCtxNew) &&
        resolve(library, "EVP_PKEY_CTX_new_id", f.pkeyCtxNewId) &&
        resolve(library, "EVP_PKEY_CTX_free", f.pkeyCtxFree) && resolve(library, "EVP_PKEY_derive_init", f.deriveInit) &&
        resolve(library, "EVP_PKEY_derive_set_peer", f.deriveSetPeer) &&
        resolve(library, "EVP_PKEY_derive", f.derive) && resolve(library, "EVP_PKEY_CTX_set_hkdf_md", f.hkdfSetMd) &&
        resolve(library, "EVP_PKEY_CTX_set1_hkdf_salt", f.hkdfSetSalt) &&
        resolve(library, "EVP_PKEY_CTX_set1_hkdf_key", f.hkdfSetKey) &&
        resolve(library, "EVP_PKEY_CTX_add1_hkdf_info", f.hkdfAddInfo) &&
        resolve(library, "EVP_CIPHER_CTX_new", f.cipherCtxNew) &&
        resolve(library, "EVP_CIPHER_CTX_free", f.cipherCtxFree) &&
        resolve(library, "EVP_CIPHER_CTX_ctrl", f.cipherCtxCtrl) &&
        resolve(library, "EVP_EncryptInit_ex", f.encryptInit) &&
        resolve(library, "EVP_EncryptUpdate", f.encryptUpdate) &&
        resolve(library, "EVP_EncryptFinal_ex", f.encryptFinal) &&
        resolve(library, "EVP_DecryptInit_ex", f.decryptInit) &&
        resolve(library, "EVP_DecryptUpdate", f.decryptUpdate) && resolve(library, "EVP_DecryptFinal_ex", f.decryptFinal);
    return complete ? &f : nullptr;
}

} // namespace

const OpenSslFunctions *openSslFunctions()
{
    static const OpenSslFunctions *const loaded = load();
    return loaded;
}

} // namespace tolvek
