#include "norr/trusted_certificates_win32.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace norr {
namespace {

struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

struct EngineFreer {
    void operator()(void* engine) const { CertFreeCertificateChainEngine(engine); }
};
using Engine = std::unique_ptr<void, EngineFreer>;

struct ChainFreer {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;

// The certificates of the bundle in a store of their own; text around the blocks is ignored.
Store PinnedStore(std::string_view pemBundle) {
    Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!store)
        return store;
    constexpr std::string_view Begin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view End = "-----END CERTIFICATE-----";
    for (size_t start = pemBundle.find(Begin); start != std::string_view::npos;
         start = pemBundle.find(Begin, start + Begin.size())) {
        const size_t end = pemBundle.find(End, start);
        if (end == std::string_view::npos)
            break;
        const std::string_view block = pemBundle.substr(start, end + End.size() - start);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                  CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
            continue;
        std::vector<BYTE> der(size);
        if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                 CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
            CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                             CERT_STORE_ADD_ALWAYS, nullptr);
    }
    return store;
}

} // namespace

bool IsTrustedByPinnedCertificates(PCCERT_CONTEXT certificate, const std::string& pemBundle) {
    const Store roots = PinnedStore(pemBundle);
    if (!roots)
        return false;
    // An engine whose only roots are the pinned certificates: the system's store plays no part.
    // The Windows 7 form of the settings: later fields are unknown to older systems (and Wine).
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
    config.hExclusiveRoot = roots.get();
    HCERTCHAINENGINE madeEngine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &madeEngine))
        return false;
    const Engine engine(madeEngine);

    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    PCCERT_CHAIN_CONTEXT madeChain = nullptr;
    if (!CertGetCertificateChain(madeEngine, certificate, nullptr, certificate->hCertStore,
                                 &chainPara, 0, nullptr, &madeChain))
        return false;
    const Chain chain(madeChain);
    // A chain that ends short of a pinned certificate, or has any other flaw, is not trusted.
    if (madeChain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR)
        return false;

    HTTPSPolicyCallbackData server{};
    server.cbStruct = sizeof server;
    server.dwAuthType = AUTHTYPE_SERVER;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &server;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, madeChain, &policy, &status) &&
           status.dwError == 0;
}

} // namespace norr
