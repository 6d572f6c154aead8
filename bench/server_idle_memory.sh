#!/usr/bin/env bash
# Memory per idle connection of veilgate-server and, side by side, of nginx serving the
# answers that `veilgate-server --export` wrote for the same configuration and certificate,
# for each of four kinds of connection (bench/idle_clients.py): plain TCP that sends
# nothing, TLS after its handshake, TLS kept after one answer, and TLS with a partial
# record pending. Each server is started afresh for each kind; the figure is what COUNT
# more connections add to its resident size with COUNT open already (nginx: all its
# processes). Both use every core.
# Usage: bench/server_idle_memory.sh [count] (after scripts/build; needs nginx and python3)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
. bench/exported_nginx.sh
bench_start
ulimit -n "$(ulimit -Hn)"
bench_config

# Resident KiB of the process $1 and its children.
resident() {
    local total=0 pid
    for pid in "$1" $(ps -o pid= --ppid "$1"); do
        total=$((total + $(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")))
    done
    echo "$total"
}

start_veilgate() {
    build/bin/veilgate-server "$work/server.conf" port=0 max_connections=$((count * 3)) \
        >"$work/server.log" &
    server=$!
    pids+=("$server")
    for _ in $(seq 50); do grep -q '^listening' "$work/server.log" && break; sleep 0.1; done
    port=$(head -1 "$work/server.log" | sed 's/.*://')
}

start_nginx() {
    start_exported_nginx $((count * 3))
    server=$nginx_pid
    port=$nginx_port
}

# Opens $count connections of $kind to $port, held until the run ends; $1 names its output.
hold() {
    python3 bench/idle_clients.py "$kind" "$port" "$count" "$tls/ca.crt" >"$work/clients.$1" &
    pids+=($!)
    clients+=($!)
    for _ in $(seq 300); do grep -q '^ready' "$work/clients.$1" && break; sleep 0.1; done
    grep -q '^ready' "$work/clients.$1" || echo "warning: not all $count $kind connections opened" >&2
    sleep 0.5
}

# KiB per connection of $kind on a fresh server started by $1: what a second $count
# connections add to the first, so that what each event loop or worker sets up at its
# first connections is not counted.
per_connection() {
    "$1"
    clients=()
    hold first
    local before
    before=$(resident "$server")
    hold second
    local open
    open=$(ss -Htn state established "( dport = :$port )" | wc -l)
    [ "$open" -eq $((count * 2)) ] || echo "warning: $open of $((count * 2)) $kind connections open" >&2
    awk -v n="$count" -v b="$before" -v a="$(resident "$server")" \
        'BEGIN { printf "%.1f\n", (a - b) / n }'
    kill "${clients[@]}" "$server"
    wait "${clients[@]}" "$server" 2>/dev/null || true
}

printf '%d connections of each kind, KiB each\n' "$count"
printf '%-34s %16s %8s\n' "kind" "veilgate-server" "nginx"
for kind in plain tls kept partial; do
    case $kind in
    plain) what="plain TCP, nothing sent" ;;
    tls) what="TLS, silent after its handshake" ;;
    kept) what="TLS, kept after one answer" ;;
    partial) what="TLS, a partial record pending" ;;
    esac
    per_connection start_veilgate $kind >"$work/veilgate"
    per_connection start_nginx $kind >"$work/nginx.figure"
    printf '%-34s %16s %8s\n' "$what" "$(cat "$work/veilgate")" "$(cat "$work/nginx.figure")"
done
