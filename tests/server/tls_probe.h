#pragma once

#include <set>
#include <string>

// What the TLS server on 127.0.0.1:`port` accepts, asked as clients that offer one thing at a
// time, as sslscan asks: for veilgate-server and for nginx on its exported configuration alike.

// The TLS 1.2 suites it takes, of all this OpenSSL knows (those of no forward secrecy, CBC,
// SHA-1 and more among them), by OpenSSL's names.
std::set<std::string> AcceptedTls12Suites(int port);
// The TLS 1.3 suites it takes, of all five.
std::set<std::string> AcceptedTls13Suites(int port);
// The protocol versions it takes, from TLS 1.0 to 1.3 ("TLSv1.2" ...).
std::set<std::string> AcceptedVersions(int port);
// The group of the key exchange with a TLS 1.2 client that prefers P-384 and offers X25519
// too: the server's own preference.
std::string KeyExchangeGroup(int port);

// What one exchange of a request and its answer brings a client of `version` (TLS1_2_VERSION,
// TLS1_3_VERSION), and whether a second connection that offers the first one's session
// resumes it.
struct TSessionReuse {
    int tickets = -1; // session tickets the server sent
    bool resumed = false;
};
TSessionReuse SessionReuse(int port, int version);

// What veilgate-server offers with the tests' RSA certificate, and asks nginx for.
inline const std::set<std::string> ServedTls12Suites = {
    "ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES256-GCM-SHA384", "ECDHE-RSA-CHACHA20-POLY1305"};
inline const std::set<std::string> ServedTls13Suites = {
    "TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"};
inline const std::set<std::string> ServedVersions = {"TLSv1.2", "TLSv1.3"};
