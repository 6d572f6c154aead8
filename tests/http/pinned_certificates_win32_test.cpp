/*
 * Checks that a server certificate is trusted only through the certificates passed in. The
 * certificate is read from a PEM file, decoded to DER and wrapped in an owning pointer, then
 * tested against bundles with the issuing CA, another CA, both, or none.
 */
#include "norr/trusted_certificates_win32.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CertificateFree {
    void operator()(const CERT_CONTEXT* certificate) const {
        CertFreeCertificateContext(certificate);
    }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

// The server certificate that the trusted test CA issued for 127.0.0.1.
Certificate ServerCertificate() {
    const std::string pem = Read(std::string(TLS_TRUSTED) + "\\server.crt");
    DWORD size = 0;
    // The first call has no buffer and only reports the size; the second fills a buffer of that
    // size.
    CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                         nullptr, &size, nullptr, nullptr);
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                         der.data(), &size, nullptr, nullptr);
    // Null when the bytes are no certificate, which the test checks before using it.
    return Certificate(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size));
}

TEST(PinnedCertificates, OnlyAChainUpToAPinnedCertificateIsTrusted) {
    const Certificate server = ServerCertificate();
    ASSERT_TRUE(server);
    const std::string trustedCA = Read(std::string(TLS_TRUSTED) + "\\ca.crt");
    const std::string otherCA = Read(std::string(TLS_UNTRUSTED) + "\\ca.crt");
    // Read gives an empty string for a missing file.
    ASSERT_FALSE(trustedCA.empty());

    EXPECT_TRUE(norr::IsTrustedByPinnedCertificates(server.get(), trustedCA));
    EXPECT_TRUE(norr::IsTrustedByPinnedCertificates(server.get(), otherCA + trustedCA))
        << "any certificate of the bundle may be the root";
    EXPECT_FALSE(norr::IsTrustedByPinnedCertificates(server.get(), otherCA));
    EXPECT_FALSE(norr::IsTrustedByPinnedCertificates(server.get(), "no PEM here"));
}

} // namespace
