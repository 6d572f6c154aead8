# Sourced by the scripts: what many of them need. A script that sources it leaves its EXIT trap
# to it and registers what must happen at its end with at_exit.
[ -z "${common_sourced:-}" ] || return 0
common_sourced=1

# The program's version, as VERSION at the top of the tree gives it.
veilgate_version() {
    head -1 "$(dirname "${BASH_SOURCE[0]}")/../../VERSION"
}

# How many jobs a build runs (CMAKE_BUILD_PARALLEL_LEVEL) and how many tests ctest runs at once
# (CTEST_PARALLEL_LEVEL); by default one per core.
build_jobs() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}
test_jobs() {
    echo "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
}

# at_exit COMMAND [ARGUMENT...]: runs the command when the script ends, however it ends, the
# latest registered first; one that fails does not keep the others from running, nor changes the
# script's exit code, which exit_code holds for them meanwhile.
common_at_exit=()
at_exit() {
    common_at_exit=("$(printf '%q ' "$@")" "${common_at_exit[@]}")
}
common_run_at_exit() {
    exit_code=$?
    local step
    for step in "${common_at_exit[@]}"; do
        eval "$step" || true
    done
}
trap common_run_at_exit EXIT

# stop_process PID: ends a process this script started, and waits for it, quietly.
stop_process() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# fail MESSAGE...: says so on standard error and ends the script with exit code 1, after the
# script's own on_failure, when it has one (a picture of the screen, say).
fail() {
    echo "FAILED: $*" >&2
    if declare -F on_failure >/dev/null; then
        on_failure || true
    fi
    exit 1
}
