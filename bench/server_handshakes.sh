#!/usr/bin/env bash
# Fresh connections and keep-alive requests of veilgate-server side by side with nginx serving
# the answers that `veilgate-server --export` wrote for the same configuration and certificate,
# both on the same cores, the load generators on others, in turns.
#   fresh:      each exchange a new connection with a full TLS handshake and one GET, as every
#               program start makes it (build/bin/handshake_client, 64 clients: wrk resumes
#               sessions, so it cannot measure this), offering X25519 first as the program's
#               Windows HTTP stack does (CLIENT_GROUPS=system: as this machine's OpenSSL does)
#   keep-alive: wrk, 4 threads and 64 connections, as in the review that asked for this
# Both servers keep their defaults: veilgate-server one event loop per core it may use, nginx
# `worker_processes auto`; both write a log line per request to a file. Beside each rate, the
# server's CPU time per exchange or request (its threads or processes, kernel time included),
# which a machine shared with other work disturbs less than the rate.
# Usage: bench/server_handshakes.sh [SECONDS [ROUNDS [SERVER_CORES [CLIENT_CORES]]]]
#   (after scripts/build; needs wrk and nginx; defaults 10 s, 2 rounds, cores 0-3 and 4-11)
# SERVER=path measures another build of veilgate-server.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
rounds=${2:-2}
server_cores=${3:-0-3}
client_cores=${4:-4-11}
server=${SERVER:-build/bin/veilgate-server}
. bench/exported_nginx.sh
bench_start

bench_config
taskset -c "$server_cores" "$server" "$work/server.conf" port=0 >"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
start_exported_nginx 4096 taskset -c "$server_cores"
for _ in $(seq 50); do grep -q '^listening' "$work/server.log" && break; sleep 0.1; done
server_port=$(head -1 "$work/server.log" | sed 's/.*://')

# CPU time in clock ticks of the processes $@ and their children, every thread counted.
cpu_ticks() {
    local pids=("$@") ticks=0 stat fields
    for pid in "$@"; do pids+=($(pgrep -P "$pid" || true)); done
    for stat in $(printf '/proc/%s/task/*/stat ' "${pids[@]}"); do
        [ -r "$stat" ] || continue
        read -ra fields <<<"$(sed 's/.*) //' "$stat")"
        ticks=$((ticks + fields[11] + fields[12]))
    done
    echo "$ticks"
}

fresh() {
    taskset -c "$client_cores" build/bin/handshake_client "$1" "$seconds" 64 \
        "${CLIENT_GROUPS:-X25519:P-256:P-384}"
}
keep_alive() {
    taskset -c "$client_cores" wrk -t 4 -c 64 -d "${seconds}s" -H 'User-Version: 0.92' \
        "https://127.0.0.1:$1/api.init.php" >"$work/wrk.out"
    awk '/^Requests\/sec:/ { print "requests/s", $2 }' "$work/wrk.out"
}
# "KIND SERVER RATE MEDIAN P99 CPU-MICROSECONDS-EACH" for one measurement.
measure() {
    local kind=$1 name=$2 port=$3 pid=$4 before line
    before=$(cpu_ticks "$pid")
    line=$("$kind" "$port")
    echo "$line" >&2
    awk -v kind="$kind" -v name="$name" -v ticks=$(($(cpu_ticks "$pid") - before)) \
        -v hz="$(getconf CLK_TCK)" -v seconds="$seconds" '
        { printf "%s %s %s %s %s %.1f\n", kind, name, $2, ($5 == "" ? "-" : $5),
              ($7 == "" ? "-" : $7), ticks / hz * 1e6 / ($2 * seconds) }' <<<"$line"
}
results=()
for round in $(seq "$rounds"); do
    for kind in fresh keep_alive; do
        echo "== round $round, $kind: veilgate-server" >&2
        results+=("$(measure "$kind" veilgate-server "$server_port" "$server_pid")")
        echo "== round $round, $kind: nginx" >&2
        results+=("$(measure "$kind" nginx "$nginx_port" "$nginx_pid")")
    done
done

echo "cores: server $server_cores, clients $client_cores; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg);" \
    "client groups ${CLIENT_GROUPS:-X25519:P-256:P-384}"
printf '%-11s %-16s %11s %22s %14s\n' kind server "per second" "first byte ms (p99)" "CPU us each"
for result in "${results[@]}"; do
    read -r kind name rate median p99 cpu <<<"$result"
    timing="$median ($p99)"
    [ "$median" = - ] && timing=-
    printf '%-11s %-16s %11.0f %22s %14s\n' "$kind" "$name" "$rate" "$timing" "$cpu"
done
for kind in fresh keep_alive; do
    printf '%s\n' "${results[@]}" | awk -v kind="$kind" '
        $1 == kind && $2 == "veilgate-server" { s[++n] = $3; sc[n] = $6 }
        $1 == kind && $2 == "nginx" { g[++m] = $3; gc[m] = $6 }
        END { for (i = 1; i <= n; ++i)
                  printf "%s round %d: veilgate-server / nginx %.2f, CPU each %.2f\n",
                         kind, i, s[i] / g[i], sc[i] / gc[i] }'
done
