/*
 * Loads libcrypto at run time and keeps the addresses of its functions in one static table.
 * openSslFunctions() asks the OpenSslSource behind the seam; the standard one runs load() on the
 * first request and remembers the outcome. The table is filled before its address is given out and
 * not written afterwards, so threads can read it without a lock. A null result means that no
 * cryptographic call can be made through it.
 */
#include "core/crypto/openssl_library.h"

#include "core/utils/library_function.h"
#include "core/utils/seam.h"

namespace tolvek {

namespace {

const OpenSslFunctions *load()
{
    // The major version is the interface the headers describe.
    static QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    // Must come before load(), since hints have no effect on a library already loaded. The table
    // holds bare addresses into the library, which would dangle if it were ever unmapped.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    static OpenSslFunctions f;
    // The chain stops at the first symbol that fails, which leaves the later entries null. A new
    // member of the table needs its own link here, or it stays null in a table reported as
    // complete.
    const bool complete =
        library.load() && resolveFunction(library, "RAND_bytes", f.randBytes) &&
        resolveFunction(library, "EVP_sha256", f.sha256) && resolveFunction(library, "EVP_aes_256_gcm", f.aes256Gcm) &&
        resolveFunction(library, "EVP_Digest", f.digest) && resolveFunction(library, "EVP_MD_CTX_new", f.mdCtxNew) &&
        resolveFunction(library, "EVP_MD_CTX_free", f.mdCtxFree) &&
        resolveFunction(library, "EVP_DigestInit_ex", f.digestInit) &&
        resolveFunction(library, "EVP_DigestUpdate", f.digestUpdate) &&
        resolveFunction(library, "EVP_DigestFinal_ex", f.digestFinal) &&
        resolveFunction(library, "EVP_DigestVerifyInit", f.digestVerifyInit) &&
        resolveFunction(library, "EVP_DigestVerify", f.digestVerify) &&
        resolveFunction(library, "PKCS5_PBKDF2_HMAC", f.pbkdf2Hmac) &&
        resolveFunction(library, "CRYPTO_memcmp", f.memcmp) && resolveFunction(library, "OPENSSL_cleanse", f.cleanse) &&
        resolveFunction(library, "OpenSSL_version", f.version) &&
        resolveFunction(library, "EVP_PKEY_new_raw_private_key", f.pkeyNewRawPrivate) &&
        resolveFunction(library, "EVP_PKEY_new_raw_public_key", f.pkeyNewRawPublic) &&
        resolveFunction(library, "EVP_PKEY_get_raw_public_key", f.pkeyGetRawPublic) &&
        resolveFunction(library, "EVP_PKEY_free", f.pkeyFree) &&
        resolveFunction(library, "EVP_PKEY_CTX_new", f.pkeyCtxNew) &&
        resolveFunction(library, "EVP_PKEY_CTX_new_id", f.pkeyCtxNewId) &&
        resolveFunction(library, "EVP_PKEY_CTX_free", f.pkeyCtxFree) &&
        resolveFunction(library, "EVP_PKEY_derive_init", f.deriveInit) &&
        resolveFunction(library, "EVP_PKEY_derive_set_peer", f.deriveSetPeer) &&
        resolveFunction(library, "EVP_PKEY_derive", f.derive) &&
        resolveFunction(library, "EVP_PKEY_CTX_set_hkdf_md", f.hkdfSetMd) &&
        resolveFunction(library, "EVP_PKEY_CTX_set1_hkdf_salt", f.hkdfSetSalt) &&
        resolveFunction(library, "EVP_PKEY_CTX_set1_hkdf_key", f.hkdfSetKey) &&
        resolveFunction(library, "EVP_PKEY_CTX_add1_hkdf_info", f.hkdfAddInfo) &&
        resolveFunction(library, "EVP_CIPHER_CTX_new", f.cipherCtxNew) &&
        resolveFunction(library, "EVP_CIPHER_CTX_free", f.cipherCtxFree) &&
        resolveFunction(library, "EVP_CIPHER_CTX_ctrl", f.cipherCtxCtrl) &&
        resolveFunction(library, "EVP_EncryptInit_ex", f.encryptInit) &&
        resolveFunction(library, "EVP_EncryptUpdate", f.encryptUpdate) &&
        resolveFunction(library, "EVP_EncryptFinal_ex", f.encryptFinal) &&
        resolveFunction(library, "EVP_DecryptInit_ex", f.decryptInit) &&
        resolveFunction(library, "EVP_DecryptUpdate", f.decryptUpdate) &&
        resolveFunction(library, "EVP_DecryptFinal_ex", f.decryptFinal);
    // All or nothing: a partly filled table is never handed out, so callers test this one pointer
    // and not each entry.
    return complete ? &f : nullptr;
}

} // namespace

const OpenSslFunctions *OpenSslSource::functions()
{
    // The language runs this initialiser once, even when several threads arrive together; the
    // others wait for it. A failure is remembered too: a null stays null until the program
    // restarts.
    static const OpenSslFunctions *const loaded = load();
    return loaded;
}

const OpenSslFunctions *openSslFunctions()
{
    return Seam<OpenSslSource>::instance().functions();
}

} // namespace tolvek
