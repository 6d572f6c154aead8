/*
 * Makes short-lived P-256 keys and X.509 certificates in memory with OpenSSL: a self-signed
 * authority, and server certificates signed by it. MakeCertificate fills in what both kinds share;
 * its callers then set the issuer and the extensions and sign last, because the signature covers
 * all of these. Keys and certificates sit in owning pointers, so they are freed when a check
 * throws.
 */
#include "test_certificates.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace test {
namespace {

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("OpenSSL: ") + what);
}

Key MakeKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// `value` is in the syntax of OpenSSL's configuration files, where a leading "critical," marks the
// extension as critical. The issuer and the certificate go into the context because values such as
// "hash" and "keyid" are worked out from them.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "extension");
    // Position -1 appends. The certificate takes a copy, so the extension is still freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate MakeCertificate(EVP_PKEY* key, const std::string& commonName, long serial) {
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "certificate");
    // Versions count from zero: 2 stands for version 3, the one that has extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago, so a clock that runs slightly behind still accepts it, until a day
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    // The name belongs to the certificate: adding to it changes the certificate directly, and it
    // must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return certificate;
}

} // namespace

KeyAndCertificate MakeCertificateAuthority(const std::string& commonName) {
    Key key = MakeKey();
    Certificate certificate = MakeCertificate(key.get(), commonName, 1);
    // Issuer and subject are the same name, and the certificate's own key signs it below.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    AddExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign");
    // IssueServerCertificate needs this identifier: its "keyid" extension is copied from it.
    AddExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    // X509_sign returns the length of the signature, or 0 on failure.
    Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");
    return {std::move(key), std::move(certificate)};
}

KeyAndCertificate IssueServerCertificate(const KeyAndCertificate& authority) {
    Key key = MakeKey();
    Certificate certificate = MakeCertificate(key.get(), "127.0.0.1", 2);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(authority.certificate.get()));
    // Clients compare the host they asked for with these entries, and a numeric address needs an
    // IP entry, as a DNS one does not match it.
    AddExtension(certificate.get(), authority.certificate.get(), NID_subject_alt_name,
                 "IP:127.0.0.1,DNS:localhost");
    AddExtension(certificate.get(), authority.certificate.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), authority.certificate.get(), NID_authority_key_identifier,
                 "keyid");
    Check(X509_sign(certificate.get(), authority.key.get(), EVP_sha256()) > 0, "signing");
    return {std::move(key), std::move(certificate)};
}

std::string PemOf(X509* certificate) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    Check(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM");
    char* data = nullptr;
    // The bytes belong to the BIO and have no terminating zero, so they are copied by length
    // before the BIO is freed.
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

} // namespace test
