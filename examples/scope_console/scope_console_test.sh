#!/usr/bin/env bash
# The console example against the simulator in a private home: it prints the
# simulator's power-on settings and counts sample frames; given a port that
# does not exist it says so and fails.
# Usage: scope_console_test.sh SCOPE_CONSOLE QDR615_SIM
set -euo pipefail
console=$1 sim=$2

home=$(mktemp -d /tmp/scope-console-test-XXXXXX)
sim_pid=
cleanup() {
    [ -z "$sim_pid" ] || { kill -TERM "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state
fail() { echo "FAIL: $*"; exit 1; }

"$sim" --port COM3 --seed 1 >"$home/sim.out" 2>&1 &
sim_pid=$!
link=$XDG_CONFIG_HOME/qdr615/ports/com3
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || fail "the simulator did not register COM3: $(cat "$home/sim.out")"

status=0
"$console" COM3 --seconds 2 >"$home/out" 2>"$home/err" || status=$?
cat "$home/out" "$home/err"
[ "$status" -eq 0 ] || fail "exit status $status against the simulator"
grep -qx 'connected to COM3' "$home/out" || fail "no connect line"
# The simulator's power-on state, as the example prints it.
grep -qx 'settings: timebase step .*, trigger run on channel 1, rising edge, level 128, hold off, autorange off' \
    "$home/out" || fail "no settings line with the power-on trigger"
for c in 1 2; do
    grep -qx "channel $c: on, volts/div step [0-9]*, probe x1, position 128, DC, ground off" "$home/out" ||
        fail "no power-on line for channel $c"
done
[ "$(grep -c '^second [12]: [0-9]* sample frames$' "$home/out")" -eq 2 ] || fail "not one count per second"
total=$(sed -n 's/^\([0-9]*\) sample frames in all$/\1/p' "$home/out")
[ -n "$total" ] && [ "$total" -gt 0 ] || fail "no sample frames counted"

status=0
"$console" "$home/no-such-port" --seconds 1 >"$home/out" 2>"$home/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status for a missing port"
grep -q "cannot open port $home/no-such-port" "$home/err" || fail "no clear message: $(cat "$home/err")"

status=0
"$console" >/dev/null 2>"$home/err" || status=$?
[ "$status" -eq 2 ] && grep -q '^usage:' "$home/err" || fail "no usage for an empty command line"
echo "PASS: settings, $total sample frames, refusal of a missing port"
