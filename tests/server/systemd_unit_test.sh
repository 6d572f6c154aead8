#!/usr/bin/env bash
# systemd_unit_test.sh UNIT PROGRAM: systemd-analyze verify on the unit, with its
# ExecStart pointed at the built program (verify wants an executable there). Any
# complaint fails the test: verify reports many faults as warnings with exit code 0.
# It reads the unit on its own and needs no running systemd.
set -euo pipefail
unit=$1 program=$2
if ! command -v systemd-analyze >/dev/null; then
    echo "systemd-analyze is not installed"
    exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
sed "s|/usr/local/bin/veilgate-server|$program|" "$unit" >"$folder/veilgate-server.service"
output=$(systemd-analyze verify "$folder/veilgate-server.service" 2>&1) || {
    echo "$output"
    exit 1
}
if [ -n "$output" ]; then
    echo "$output"
    exit 1
fi
for setting in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict ExecReload=; do
    grep -q "^$setting" "$unit" || { echo "the unit lacks $setting"; exit 1; }
done
