#pragma once

// The TLS that veilgate-server speaks and that the exported nginx configuration asks nginx
// for, so that both offer the same: TLS 1.2 and 1.3, forward-secret key exchange and AEAD
// suites alone, the fast curve first. A program start is a new process that keeps no
// session, so neither offers tickets or keeps a session cache.

// TLS 1.2's suites, in OpenSSL's names: ECDHE with AES-GCM or ChaCha20-Poly1305, for ECDSA
// and RSA certificates. (TLS 1.3 has only such suites.)
inline constexpr char TlsCiphers[] = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                     "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                     "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
// TLS 1.3's, named so that no system-wide OpenSSL setting changes them.
inline constexpr char TlsCiphersuites[] =
    "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";
// The key exchange groups, the cheapest first: X25519 costs a twentieth of P-384.
inline constexpr char TlsGroups[] = "X25519:prime256v1:secp384r1";
