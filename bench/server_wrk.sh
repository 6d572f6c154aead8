#!/usr/bin/env bash
# veilgate-server's requests per second over HTTPS keep-alive on loopback, measured with wrk.
# Usage: bench/server_wrk.sh [seconds] (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
tls=build/test-tls/trusted
server/make-certificates "$tls"
log=$(mktemp)
build/bin/veilgate-server server/sample/veilgate-server.conf \
    "cert=$PWD/$tls/server.crt" "key=$PWD/$tls/server.key" port=0 >"$log" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q '^listening' "$log" && break; sleep 0.1; done
url="$(head -1 "$log" | sed 's/^listening on //')/api.init.php"
wrk --latency -t 2 -c 16 -d "${seconds}s" "$url"
echo "request lines logged by the server: $(($(wc -l <"$log") - 1))"
