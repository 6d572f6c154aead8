#pragma once

// What the TLS server on 127.0.0.1:`port` takes, asked as clients that offer one thing at a
// time, as sslscan asks: for veilgate-server and for nginx on its exported configuration
// alike. Expects of it the TLS that veilgate-server speaks with the tests' RSA certificate:
// TLS 1.2's ECDHE suites with AES-GCM or ChaCha20-Poly1305 alone (of all this OpenSSL knows,
// those of no forward secrecy, CBC and SHA-1 among them), TLS 1.3's three, no other version,
// X25519 first for a TLS 1.2 client that prefers P-384, and, in TLS 1.2 and 1.3, no ticket
// after a request and no session resumed.
void ExpectTheServersTls(int port);
