# Sourced by the release tests: a throw-away CA with a code-signing certificate and a time-stamp
# authority, as a builder's would be.

# Makes, in the new folder $1: ca.crt (the CA), signer.p12 (the code-signing certificate and key,
# with the CA) whose password is in the file password, and tsa.cnf, the configuration of an
# RFC 3161 authority (for tests/release/timestamp-responder). $2: the password.
make_throwaway_pki() {
    local pki=$1 role
    mkdir "$pki"
    cat >"$pki/tsa.cnf" <<CNF
[signing]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[timestamping]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
[tsa]
default_tsa = authority
[authority]
serial = $pki/tsa-serial
crypto_device = builtin
signer_cert = $pki/tsa.crt
certs = $pki/ca.crt
signer_key = $pki/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
CNF
    echo 01 >"$pki/tsa-serial"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/ca.key" -out "$pki/ca.crt" -days 2 \
        -subj "/CN=Veilgate release test CA" -addext basicConstraints=critical,CA:true \
        -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
    for role in signer:signing tsa:timestamping; do
        openssl req -newkey rsa:2048 -nodes -keyout "$pki/${role%:*}.key" -out "$pki/${role%:*}.csr" \
            -subj "/CN=Veilgate release test ${role%:*}" 2>/dev/null
        openssl x509 -req -in "$pki/${role%:*}.csr" -CA "$pki/ca.crt" -CAkey "$pki/ca.key" \
            -CAcreateserial -days 2 -extfile "$pki/tsa.cnf" -extensions "${role#*:}" \
            -out "$pki/${role%:*}.crt" 2>/dev/null
    done
    echo "$2" >"$pki/password"
    openssl pkcs12 -export -inkey "$pki/signer.key" -in "$pki/signer.crt" -certfile "$pki/ca.crt" \
        -passout file:"$pki/password" -out "$pki/signer.p12"
}
