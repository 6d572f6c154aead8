# Sourced by the server benchmarks, after `cd` to the repository: bench_start puts the test
# certificates in $tls, a folder of the run's own in $work and an empty pids array in place,
# whose processes end, and the folder goes, when the script ends; bench_config writes
# $work/server.conf, the sample with that certificate, an update for older clients and a
# fixed free port for nginx ($nginx_port); start_exported_nginx CONNECTIONS [PREFIX...]
# exports its answers and starts nginx on them ($nginx_pid), on every core, or as PREFIX runs
# it (taskset -c 0-3).

source scripts/lib/common.sh

bench_start() {
    tls=$PWD/build/test-tls/trusted
    server/make-certificates "$tls"
    work=$(mktemp -d)
    pids=()
    at_exit bench_end
}

bench_end() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

bench_config() {
    # nginx needs a fixed port: one that nothing listens on now, below the ephemeral ports that
    # the clients' own connections take.
    nginx_port=$(comm -23 <(seq 20000 32000 | sort) \
        <(ss -Htln | awk '{ sub(/.*:/, "", $4); print $4 }' | sort -u) | shuf -n 1)
    {
        grep -v -e '^notice' -e '^port' -e '^update' -e '^latest' server/sample/veilgate-server.conf
        echo "notice = $PWD/server/sample/notice.txt"
        echo "update = https://example.org/veilgate-0.93.zip"
        echo "latest = 0.93"
        echo "port = $nginx_port"
        echo "cert = $tls/server.crt"
        echo "key = $tls/server.key"
    } >"$work/server.conf"
}

start_exported_nginx() {
    local connections=$1
    shift
    chmod 755 "$work" # nginx's workers run as nobody when started by root
    rm -rf "$work/exported" "$work/nginx"
    build/bin/veilgate-server --export "$work/exported" "$work/server.conf" >/dev/null
    mkdir "$work/nginx"
    cat >"$work/nginx/nginx.conf" <<CONF
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
worker_processes auto;
worker_rlimit_nofile $((connections + 64));
events { worker_connections $connections; }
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
    "$@" nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
    nginx_pid=$!
    pids+=("$nginx_pid")
    for _ in $(seq 50); do
        curl -s --cacert "$tls/ca.crt" -o /dev/null "https://127.0.0.1:$nginx_port/api.init.php" &&
            break
        sleep 0.1
    done
}
