/*
 * Reads ca.crt whole and passes its text to norr; later calls do nothing, even with another
 * tlsDir.
 */
#include "test_ca.h"

#include "norr/http.h"

#include <fstream>
#include <mutex>
#include <sstream>

void TrustTheTestCA(const std::string& tlsDir) {
    static std::once_flag once;
    std::call_once(once, [&tlsDir] {
        std::ifstream file(tlsDir + "/ca.crt");
        std::ostringstream pem;
        pem << file.rdbuf();
        norr::TrustOnlyCertificates(pem.str());
    });
}
