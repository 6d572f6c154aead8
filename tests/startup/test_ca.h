#pragma once

#include <string>

// Makes the test CA in `tlsDir` (its ca.crt) the only one trusted, once per test program.
void TrustTheTestCA(const std::string& tlsDir);
