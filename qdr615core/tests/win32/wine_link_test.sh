#!/usr/bin/env bash
# The Windows DLL against the simulator, under Wine. The simulator (a Linux
# program) runs on a pseudo-terminal in a private home; the Wine prefix in
# WINEPREFIX names that terminal COM7 through its dosdevices/com7 link; the
# Windows test program and the console example connect to COM7.
# Usage: wine_link_test.sh WINE_RUN QDR615_SIM WINE_LINK_TEST.exe SCOPE_CONSOLE.exe
set -euo pipefail
wine_run=$1 sim=$2 test_exe=$3 console=$4
port=COM7
link=${WINEPREFIX:?set WINEPREFIX to a prefix made by scripts/wine-prefix.sh}/dosdevices/com7
[ -x "$sim" ] || { echo "no simulator at $sim: build the default preset first"; exit 1; }

work=$(mktemp -d /tmp/qdr615-wine-link-XXXXXX)
sim_pid=
stop_sim() {
    [ -z "$sim_pid" ] || { kill -TERM "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    sim_pid=
}
cleanup() {
    stop_sim
    rm -f "$link" "$link.lock"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state

# Paths the Windows side sees: Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The simulator's link in the prefix's device folder is the COM port.
start_sim() {
    "$sim" --link "$link" --log "$work/sim.log" >"$work/sim.out" 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do [ -L "$link" ] && break; sleep 0.1; done
    [ -L "$link" ] || { echo "the simulator made no link: $(cat "$work/sim.out")"; exit 1; }
    echo "simulator: $(head -1 "$work/sim.out")"
}

export QDR615_WINE_PORT=$port QDR615_WINE_SIM_LOG
QDR615_WINE_SIM_LOG=$(windows_path "$work/sim.log")
failed=0

echo "=== Windows test program against the simulator"
start_sim
"$wine_run" "$test_exe" --gtest_filter='-*LostLink*' || failed=1

echo "=== console example"
"$wine_run" "$console" "$port" --seconds 2 >"$work/console.out" 2>&1 || { cat "$work/console.out"; failed=1; }
cat "$work/console.out"
grep -q '^settings: ' "$work/console.out" && grep -q '^[1-9][0-9]* sample frames in all' "$work/console.out" ||
    { echo "FAILED: the console example printed no settings or no frames"; failed=1; }
status=0
"$wine_run" "$console" COM9 --seconds 1 >"$work/console.out" 2>&1 || status=$?
if grep -q 'cannot open port COM9' "$work/console.out" && [ "$status" -eq 1 ]; then
    echo "a missing port (COM9): status 1, $(cat "$work/console.out")"
else
    echo "FAILED: a missing port gave status $status: $(cat "$work/console.out")"
    failed=1
fi
stop_sim

echo "=== lost link: the simulator killed while frames stream"
rm -f "$link" "$link.lock"
start_sim
request=$work/kill-request
QDR615_WINE_KILL_REQUEST=$(windows_path "$request") \
    "$wine_run" "$test_exe" --gtest_filter='*LostLink*' &
test_pid=$!
while kill -0 "$test_pid" 2>/dev/null && [ ! -e "$request" ]; do sleep 0.05; done
if [ -e "$request" ]; then
    kill -KILL "$sim_pid"
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
fi
wait "$test_pid" || failed=1
[ -e "$request" ] || { echo "FAILED: the test program never asked for the kill"; failed=1; }

[ "$failed" -eq 0 ] && echo "PASS: Wine end-to-end" || echo "FAILED: Wine end-to-end"
exit "$failed"
