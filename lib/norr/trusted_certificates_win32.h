#pragma once

#include <windows.h>

#include <string>
#include <wincrypt.h>

namespace norr {

// Whether the server's certificate chains up to one of the certificates of the PEM bundle,
// and to none other, as a valid TLS server certificate. The host name is WinHTTP's to check.
bool IsTrustedByPinnedCertificates(PCCERT_CONTEXT certificate, const std::string& pemBundle);

} // namespace norr
