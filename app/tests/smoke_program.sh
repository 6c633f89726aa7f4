#!/usr/bin/env bash
# Smoke test of the real program on a virtual X server: the control registered and the simulator
# running as COM1 in a private home, the program started, Device -> Connect chosen from the
# keyboard, and a screenshot checked for the window title and class and both traces.
# Usage: smoke_program.sh QDR615 QDR615_SIM QDR615_REGSVR CONTROL_MODULE TRACE_PIXELS
# (QDR615_REGSVR "-": register nothing, the registration on XDG_DATA_DIRS serves)
# Exit 77 (skipped) when xvfb-run is not installed.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "xvfb-run is not installed: smoke test skipped"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
fi
shift
program=$1 sim=$2 regsvr=$3 module=$4 trace_pixels=$5
# Under the sanitizers the program starts and paints many times slower.
wait_s=${QDR615_SMOKE_WAIT:-90}

source "$(dirname "$0")/../../test_support/private_home.sh"

[ "$regsvr" = "-" ] || "$regsvr" "$module" >/dev/null
"$sim" --port COM1 >"$home/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$XDG_CONFIG_HOME/qdr615/ports/com1" ] && break; sleep 0.1; done
[ -e "$XDG_CONFIG_HOME/qdr615/ports/com1" ] || { echo "the simulator did not register COM1"; exit 1; }

"$program" >"$home/program.out" 2>&1 &
pids+=($!)
source "$(dirname "$0")/window_wait.sh"
searched=0
window=$(find_window --while "${pids[1]}" '^QDR615 \(BETA\)$' "$wait_s") || searched=$?
case "$searched" in
    0) ;;
    3) echo "the program ended:"; cat "$home/program.out"; exit 1 ;;
    *) echo "no window titled QDR615 (BETA)"; exit 1 ;;
esac
title=$(xdotool getwindowname "$window")
[ "$title" = "QDR615 (BETA)" ] || { echo "window title: $title"; exit 1; }
# The program's title is the class of its windows, by which the desktop names and groups them;
# the caption above stays exactly as the window set it.
wm_class=$(xprop -id "$window" WM_CLASS)
case "$wm_class" in
    *'"QDR615"') ;;
    *) echo "window class, not the program's title: $wm_class"; exit 1 ;;
esac

# The window before connecting: its channel marks already show both colours.
before=$home/before.png
sleep 1
import -window root "$before"

# Device -> Connect, as a user does it from the keyboard.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+d
sleep 1
xdotool key --window "$window" c

shot=$home/shot.png
for _ in $(seq "$wait_s"); do
    sleep 1
    import -window root "$shot"
    if counts=$("$trace_pixels" "$shot" 500 "$before"); then
        echo "window \"$title\", traces: $counts"
        [ -z "${QDR615_SMOKE_SHOT:-}" ] || import -window "$window" "$QDR615_SMOKE_SHOT"
        exit 0
    fi
done
echo "no traces on the screen after Connect (${counts:-no screenshot})"
cat "$home/program.out"
exit 1
