#!/usr/bin/env bash
# The program under a real window manager (openbox) on a virtual X server of 1280 x 900:
# 1. the splash's picture is on the screen during the two-second wait, in every one of several
#    starts while both cores are kept busy;
# 2. at a scale factor of 2 the main window (larger than the screen) is placed with its frame and
#    title on the screen.
# Usage: window_manager_test.sh QDR615 QDR615_REGSVR CONTROL_MODULE SPLASH_BMP
# Exit 77 (skipped) when xvfb-run, openbox, xdotool or ImageMagick is not installed.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    for tool in xvfb-run openbox xdotool xwininfo xprop import compare; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed: test skipped"
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" --inside "$@"
fi
shift
program=$1 regsvr=$2 module=$3 splash_bmp=$4
trap 'echo "window_manager_test.sh: line $LINENO ended the test (status $?)"' ERR
starts=${QDR615_SPLASH_STARTS:-4}

source "$(dirname "$0")/../../test_support/private_home.sh"
"$regsvr" "$module" >/dev/null

openbox --sm-disable >"$home/openbox.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start"; exit 1; }

# Both cores busy, as on a loaded machine.
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    pids+=($!)
done

source "$(dirname "$0")/window_wait.sh"

# "x y" of the window's top-left corner on the screen.
window_place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        END {print x, y}'
}

stop_program() {
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# 1. The splash during the wait: 0.3 s after it is mapped, its picture is on the screen.
# A shot taken once the main window is there (the machine too slow to take it in time) shows
# nothing of the wait and is taken again in another start; a machine busy with other tests
# may need several starts for each one judged.
pixels=$(identify -format '%[fx:w*h]' "$splash_bmp")
failed=0 judged=0 attempts=0
while [ "$judged" -lt "$starts" ] && [ "$attempts" -lt $((starts * 6)) ]; do
    attempts=$((attempts + 1))
    start=$attempts
    "$program" >"$home/program-$start.out" 2>&1 &
    program_pid=$!
    searched=0
    splash=$(find_window --visible '^SplashScreen$' 20) || searched=$?
    if [ "$searched" -ne 0 ]; then
        echo "start $start: no splash window (search status $searched, see above)"
        cat "$home/program-$start.out"
        stop_program "$program_pid"
        exit 1
    fi
    sleep 0.3
    # The splash's place on the screen (a window without a compositor shows what is on it).
    shot=$home/splash-$start.png
    # The shot fails when the splash goes away meanwhile: the wait is over, as for a late shot.
    # Another failure of import is retried while the splash is still there.
    shot_taken=0 splash_gone=0
    for _ in 1 2 3 4 5; do
        if import -window "$splash" "$shot" 2>"$home/import-$start.err"; then
            shot_taken=1
            break
        fi
        searched=0
        find_window --visible '^SplashScreen$' 0 >/dev/null 2>&1 || searched=$?
        if [ "$searched" -eq 1 ]; then
            splash_gone=1
            break
        fi
        sleep 0.2
    done
    if [ "$splash_gone" = 1 ]; then
        stop_program "$program_pid"
        echo "start $start: the splash was gone before its shot; not judged"
        continue
    fi
    if [ "$shot_taken" = 0 ]; then
        stop_program "$program_pid"
        cat "$home/import-$start.err"
        echo "start $start: import failed on the splash still on the screen"
        exit 1
    fi
    searched=0
    late=$(find_window --visible '^QDR615 \(BETA\)$' 0 2>"$home/late-$start.err") || searched=$?
    if [ "$searched" -eq 2 ]; then
        stop_program "$program_pid"
        cat "$home/late-$start.err"
        echo "start $start: could not tell whether the main window was there already"
        exit 1
    fi
    stop_program "$program_pid"
    if [ -n "$late" ]; then
        echo "start $start: the wait was over before the shot; not judged"
        continue
    fi
    judged=$((judged + 1))
    # Pixels of the splash's place that differ from the picture; the key-coloured corners
    # (cut away, showing what lies under them) are a small part.
    differ=$(compare -metric AE -fuzz 8% "$shot" "$splash_bmp" null: 2>&1 || true)
    case "$differ" in
        '' | *[!0-9.e+]*) echo "start $start: no pixel count from compare: $differ"; exit 1 ;;
    esac
    [ -z "${QDR615_SPLASH_SHOTS:-}" ] || cp "$shot" "$QDR615_SPLASH_SHOTS/splash-$start.png"
    if awk -v d="$differ" -v n="$pixels" 'BEGIN {exit !(d + 0 <= n * 0.1)}'; then
        echo "start $start: splash painted ($differ of $pixels pixels differ)"
    else
        echo "start $start: splash not painted during the wait ($differ of $pixels pixels differ)"
        failed=1
    fi
done
[ "$judged" -eq "$starts" ] || { echo "only $judged of $starts starts shot during the wait"; exit 1; }
[ "$failed" = 0 ] || exit 1

# 2. At a scale factor of 2 the window is 1062 pixels wide and taller than the screen: its
# frame's top-left corner, with the title, stays on the screen.
QT_SCALE_FACTOR=2 "$program" >"$home/program-scaled.out" 2>&1 &
program_pid=$!
searched=0
main=$(find_window --visible '^QDR615 \(BETA\)$' 60) || searched=$?
if [ "$searched" -ne 0 ]; then
    echo "no main window (search status $searched, see above)"
    cat "$home/program-scaled.out"
    exit 1
fi
# The program moves the window once more when the window manager has framed it; on a loaded
# machine that can take a while, so the place is read until it is right or the program's own
# watch (10 s) is over.
for _ in $(seq 24); do
    sleep 0.5
    read -r x y < <(window_place "$main")
    # Until the window manager has set them, there are no extents: none yet is 0 0 0 0.
    extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ "$top" -gt 0 ] && break
done
[ -z "${QDR615_SPLASH_SHOTS:-}" ] || import -window root "$QDR615_SPLASH_SHOTS/scaled.png"
stop_program "$program_pid"
frame_x=$((x - left)) frame_y=$((y - top))
echo "scaled window: client at $x,$y, frame at $frame_x,$frame_y (extents $left $right $top $bottom)"
if [ "$frame_x" -lt 0 ] || [ "$frame_y" -lt 0 ] || [ "$top" -le 0 ]; then
    echo "the window's frame or title is off the screen"
    exit 1
fi
