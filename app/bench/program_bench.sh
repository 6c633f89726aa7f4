#!/usr/bin/env bash
# The whole program against the simulator, run by hand (not part of the tests):
#   1. paced line: the real Qdr615 under xvfb-run, connected from the menu; its CPU time over
#      SECONDS (utime+stime from /proc/PID/stat) and resident memory (VmRSS, VmHWM);
#   2. unpaced: frame_rate_bench, frames decoded and painted per second and frames not painted.
# Usage: app/bench/program_bench.sh [BUILD_DIR] [SECONDS]   (BUILD_DIR default build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
seconds=${2:-20}
cmake --build "$build" --target Qdr615 qdr615-sim qdr615-regsvr Qdr615Control frame_rate_bench >/dev/null
bin=$build/bin
module=$(find "$build" -name Qdr615Control.so -print -quit)

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$seconds"
fi

source test_support/private_home.sh
"$bin/qdr615-regsvr" "$module" >/dev/null
"$bin/qdr615-sim" --port COM1 --log "$home/sim.log" >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
"$bin/Qdr615" >/dev/null 2>&1 &
program=$!
pids+=("$program")
window=
for _ in $(seq 60); do
    window=$(xdotool search --name '^QDR615 \(BETA\)$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no program window"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+d
sleep 1
xdotool key --window "$window" c
sleep 3  # connected, settings read, frames flowing

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$program/stat"; }
frames() { grep -c ' sent 0F 31' "$home/sim.log" || true; }
c0=$(cpu) f0=$(frames) t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu) f1=$(frames) t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v hz="$ticks" -v t0="$t0" -v t1="$t1" -v f="$((f1 - f0))" 'BEGIN {
    wall = t1 - t0
    printf "paced, %.1f s: %d sample frames at %.2f frames/s, program CPU %.2f %% of a core\n",
        wall, f, f / wall, 100 * c / hz / wall }'
grep -E 'VmRSS|VmHWM' "/proc/$program/status" | tr -s ' \t' ' '

"$bin/frame_rate_bench" "$seconds"
