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
tls=$PWD/build/test-tls/trusted
server/make-certificates "$tls"
work=$(mktemp -d)
chmod 755 "$work" # nginx's workers run as nobody when started by root
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# nginx needs a fixed port: one that nothing listens on now.
nginx_port=$(comm -23 <(seq 20000 60000 | sort) <(ss -Htln | awk '{ sub(/.*:/, "", $4); print $4 }' | sort -u) |
    shuf -n 1)
# The sample, with the certificate, a fixed port for nginx and an update for older clients.
{
    grep -v -e '^notice' -e '^port' -e '^update' -e '^latest' server/sample/veilgate-server.conf
    echo "notice = $PWD/server/sample/notice.txt"
    echo "update = https://example.org/veilgate-0.93.zip"
    echo "latest = 0.93"
    echo "port = $nginx_port"
    echo "cert = $tls/server.crt"
    echo "key = $tls/server.key"
} >"$work/server.conf"
build/bin/veilgate-server --export "$work/exported" "$work/server.conf" >/dev/null

build/bin/veilgate-server "$work/server.conf" port=0 >"$work/server.log" &
pids+=($!)
mkdir "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
worker_processes auto;
events { worker_connections 1024; }
http {
    access_log $work/nginx/access.log;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    include $work/exported/veilgate-nginx.conf;
}
CONF
nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)

for _ in $(seq 50); do grep -q '^listening' "$work/server.log" && break; sleep 0.1; done
server_url="$(head -1 "$work/server.log" | sed 's/^listening on //')/api.init.php"
nginx_url="https://127.0.0.1:$nginx_port/api.init.php"
for _ in $(seq 50); do curl -sk -o /dev/null "$nginx_url" && break; sleep 0.1; done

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
