/*
 * Makes a certificate authority and a server certificate with OpenSSL and hands them over as Qt
 * objects. `make` completes and signs the authority first, because the server certificate takes
 * its issuer name and key identifier from it. Extensions are added before signing, since the
 * signature covers them. PEM text in memory carries the results from OpenSSL to Qt, and a failed
 * `check` throws.
 */
#include "support/test_certificates.h"

#include <QHostAddress>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace tolvek::test {

namespace {

// One deleter with an overload per OpenSSL type, so that `Owned` frees each object correctly, also
// when `check` throws.
struct Free
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(X509 *cert) const { X509_free(cert); }
    void operator()(X509_EXTENSION *ext) const { X509_EXTENSION_free(ext); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    // Values such as "hash" and "keyid:always" are worked out from the subject and issuer given
    // here.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.constData()));
    // The certificate stores a copy, so `ext` still frees its own object; -1 appends at the end.
    check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

Owned<X509> makeCert(EVP_PKEY *key, const char *commonName, long serial, X509 *issuer)
{
    Owned<X509> cert(X509_new());
    // X.509 counts versions from 0: the value 2 means version 3, which extensions require.
    check(cert && X509_set_version(cert.get(), 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, which leaves room for small clock differences, until seven days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 86400);
    check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tolvek tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1,
                               0);
    // Without an issuer the certificate names itself, as a root does.
    X509 *signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
    // The hash is taken from the public key, so the key must be set by now.
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    return cert;
}

void sign(X509 *cert, EVP_PKEY *key)
{
    // On success this returns the size of the signature, not 1.
    check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
}

QByteArray pem(X509 *cert)
{
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM");
    char *data = nullptr;
    // The bytes belong to the BIO, so they are copied before it is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

QByteArray pem(EVP_PKEY *key)
{
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

} // namespace

TestCertificates TestCertificates::make(const QStringList &hosts)
{
    Owned<EVP_PKEY> caKey(EVP_EC_gen("P-256"));
    Owned<EVP_PKEY> serverKey(EVP_EC_gen("P-256"));
    check(caKey && serverKey, "key");

    Owned<X509> ca = makeCert(caKey.get(), "Tolvek Test Root", 1, nullptr);
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    sign(ca.get(), caKey.get());

    QByteArray names;
    for (const QString &host : hosts)
        names +=
            (names.isEmpty() ? "" : ",") + QByteArray(QHostAddress(host).isNull() ? "DNS:" : "IP:") + host.toLatin1();
    Owned<X509> server = makeCert(serverKey.get(), "Tolvek Test Server", 2, ca.get());
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_alt_name, names);
    // Signed with the authority's key, which is not returned, so nothing more can be signed by
    // this authority afterwards.
    sign(server.get(), caKey.get());

    return {QSslCertificate(pem(ca.get()), QSsl::Pem), QSslCertificate(pem(server.get()), QSsl::Pem),
            QSslKey(pem(serverKey.get()), QSsl::Ec, QSsl::Pem)};
}

} // namespace tolvek::test
