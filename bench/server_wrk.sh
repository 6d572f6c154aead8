#!/usr/bin/env bash
# Requests per second over HTTPS keep-alive on loopback, measured with wrk, one after the
# other in one run: veilgate-server, and nginx serving the answers that
# `veilgate-server --export` wrote for the same configuration and certificate. Both use
# every core and write a log line per request (nginx its access log, to a file; the
# server its standard output, to a file). Prints both and their ratio.
# Usage: bench/server_wrk.sh [seconds] (after scripts/build; needs wrk and nginx)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
. bench/exported_nginx.sh
bench_start

bench_config
build/bin/veilgate-server "$work/server.conf" port=0 >"$work/server.log" &
pids+=($!)
start_exported_nginx 1024

for _ in $(seq 50); do grep -q '^listening' "$work/server.log" && break; sleep 0.1; done
server_url="$(head -1 "$work/server.log" | sed 's/^listening on //')/api.init.php"
nginx_url="https://127.0.0.1:$nginx_port/api.init.php"

# Requests/s of one wrk run against $1, as the client of today sends it.
measure() {
    wrk -t 2 -c 16 -d "${seconds}s" -H 'User-Version: 0.92' "$1" | tee "$work/wrk.out" >&2
    awk '/^Requests\/sec:/ { print $2 }' "$work/wrk.out"
}
echo "== veilgate-server ($server_url)" >&2
server_rps=$(measure "$server_url")
echo "== nginx, exported answers ($nginx_url)" >&2
nginx_rps=$(measure "$nginx_url")
cmp <(curl -s --cacert "$tls/ca.crt" -H 'User-Version: 0.92' "$server_url") \
    <(curl -s --cacert "$tls/ca.crt" -H 'User-Version: 0.92' "$nginx_url") >/dev/null ||
    echo "warning: the two answers differ" >&2
printf '%-28s %12s\n' "server" "requests/s"
printf '%-28s %12.0f\n' "veilgate-server" "$server_rps" "nginx (exported answers)" "$nginx_rps"
awk -v a="$nginx_rps" -v b="$server_rps" 'BEGIN { printf "veilgate-server / nginx: %.2f\n", b / a }'
echo "log lines: veilgate-server $(grep -c ' GET ' "$work/server.log"), nginx $(wc -l <"$work/nginx/access.log")" >&2
