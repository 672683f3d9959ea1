#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace tolvek {

/// The functions of OpenSSL's libcrypto that the crypto wrapper uses. The library is loaded on the first use, not
/// linked: loading and relocating it cost every start several milliseconds before the first picture, while a start
/// of a new installation uses none of it.
struct OpenSslFunctions
{
    decltype(&::RAND_bytes) randBytes = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_MD_CTX_new) mdCtxNew = nullptr;
    decltype(&::EVP_MD_CTX_free) mdCtxFree = nullptr;
    decltype(&::EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&::EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) digestFinal = nullptr;
    decltype(&::EVP_DigestVerifyInit) digestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) digestVerify = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2Hmac = nullptr;
    decltype(&::CRYPTO_memcmp) memcmp = nullptr;
    decltype(&::OPENSSL_cleanse) cleanse = nullptr;
    decltype(&::OpenSSL_version) version = nullptr;
    decltype(&::EVP_PKEY_new_raw_private_key) pkeyNewRawPrivate = nullptr;
    decltype(&::EVP_PKEY_new_raw_public_key) pkeyNewRawPublic = nullptr;
    decltype(&::EVP_PKEY_get_raw_public_key) pkeyGetRawPublic = nullptr;
    decltype(&::EVP_PKEY_free) pkeyFree = nullptr;
    decltype(&::EVP_PKEY_CTX_new) pkeyCtxNew = nullptr;
    decltype(&::EVP_PKEY_CTX_new_id) pkeyCtxNewId = nullptr;
    decltype(&::EVP_PKEY_CTX_free) pkeyCtxFree = nullptr;
    decltype(&::EVP_PKEY_derive_init) deriveInit = nullptr;
    decltype(&::EVP_PKEY_derive_set_peer) deriveSetPeer = nullptr;
    decltype(&::EVP_PKEY_derive) derive = nullptr;
    decltype(&::EVP_PKEY_CTX_set_hkdf_md) hkdfSetMd = nullptr;
    decltype(&::EVP_PKEY_CTX_set1_hkdf_salt) hkdfSetSalt = nullptr;
    decltype(&::EVP_PKEY_CTX_set1_hkdf_key) hkdfSetKey = nullptr;
    decltype(&::EVP_PKEY_CTX_add1_hkdf_info) hkdfAddInfo = nullptr;
    decltype(&::EVP_CIPHER_CTX_new) cipherCtxNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) cipherCtxFree = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) cipherCtxCtrl = nullptr;
    decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;
};

/// Where libcrypto's functions come from: the system's library, loaded once by its name with the major version
/// of the headers. Tests install one that finds none, as on a system without the library.
class OpenSslSource
{
public:
    virtual ~OpenSslSource() = default;
    /// The functions; nullptr when the library or one of them cannot be loaded. Safe from any thread.
    virtual const OpenSslFunctions *functions();
};

/// libcrypto's functions, loaded once, from any thread; nullptr when the library or one of them cannot be loaded.
const OpenSslFunctions *openSslFunctions();

} // namespace tolvek
