#pragma once

#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

namespace test {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

struct KeyAndCertificate {
    Key key;
    Certificate certificate;
};

// A self-signed certificate authority, made fresh for one test program.
KeyAndCertificate MakeCertificateAuthority(const std::string& commonName);

// A server certificate for 127.0.0.1 and localhost, issued by `authority`.
KeyAndCertificate IssueServerCertificate(const KeyAndCertificate& authority);

std::string PemOf(X509* certificate);

} // namespace test
