#pragma once

#include <windows.h>

#include <string>
#include <wincrypt.h>

namespace norr {

// Whether the server's certificate chains up to one of the certificates of the PEM bundle,
// and to none other, and is valid for host as a TLS server certificate.
bool IsTrustedByPinnedCertificates(PCCERT_CONTEXT certificate, const std::wstring& host,
                                   const std::string& pemBundle);

} // namespace norr
