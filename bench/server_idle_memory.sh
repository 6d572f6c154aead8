#!/usr/bin/env bash
# Memory of veilgate-server per idle connection: its resident size with COUNT connections
# open (plain TCP, no byte sent, as a client that never starts its handshake, and TLS
# connections that shook hands and then send nothing), against the size before.
# Usage: bench/server_idle_memory.sh [count] (after scripts/build; needs openssl)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-500}
tls=$PWD/build/test-tls/trusted
server/make-certificates "$tls"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"

printf 'mtu = 1400\naddress = 127.0.0.1\nport = 0\nmax_connections = %d\ncert = %s\nkey = %s\n' \
    $((count * 2)) "$tls/server.crt" "$tls/server.key" >"$work/server.conf"

# A fresh server, warmed by one exchange so that what it holds once is counted before.
start_server() {
    build/bin/veilgate-server "$work/server.conf" >"$work/server.log" &
    server=$!
    pids+=("$server")
    for _ in $(seq 50); do grep -q '^listening' "$work/server.log" && break; sleep 0.1; done
    port=$(head -1 "$work/server.log" | sed 's/.*://')
    curl -s --cacert "$tls/ca.crt" -o /dev/null "https://127.0.0.1:$port/api.init.php"
    before=$(resident)
}
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$server/status"; }
report() {
    awk -v n="$count" -v b="$before" -v a="$(resident)" -v what="$1" \
        'BEGIN { printf "%d %s: %.1f KiB each (resident %d KiB before)\n", n, what, (a - b) / n, b }'
    kill "$server"
}

start_server
fds=()
for _ in $(seq "$count"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port"
    fds+=("$fd")
done
sleep 1
report "plain idle connections"
for fd in "${fds[@]}"; do exec {fd}>&-; done

# TLS connections that have shaken hands: s_client waits on its standard input.
start_server
for _ in $(seq "$count"); do
    sleep 30 | openssl s_client -quiet -CAfile "$tls/ca.crt" -connect "127.0.0.1:$port" \
        >/dev/null 2>&1 &
    pids+=($!)
done
sleep 5
report "handshaken idle TLS connections"
