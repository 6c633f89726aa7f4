#!/usr/bin/env bash
# Qdr615.exe with the registered control, connected through its own menu to qdr615-sim mapped as
# a COM port: Unable to connect for a port that is not there; both traces on a screenshot of the
# screen; a timebase step reaches the scope once and its echo shows; a setting changed on the
# screen alone goes back to the scope's value when the scope answers Refresh Settings, and that
# refresh sends nothing to the scope.
# Run on a display (on_display.sh). Also used by the installer test, with the installed program.
# Usage: program_connect_test.sh WINE_RUN SIM DRIVER.exe OUT_DIR PROGRAM.exe [OCX_TO_REGISTER]
set -euo pipefail
wine_run=$1 sim=$2 driver=$(readlink -f "$3") out=$4 program=$5 ocx=${6:+$(readlink -f "$6")}
case "$program" in [A-Z]:*) ;; *) program=$(readlink -f "$program") ;; esac
: "${WINEPREFIX:?set WINEPREFIX to a prefix made by scripts/wine-prefix.sh}"
[ -x "$sim" ] || { echo "no simulator at $sim (build the default preset's qdr615-sim)"; exit 77; }
command -v import >/dev/null || { echo "import (imagemagick) is not installed"; exit 77; }

work=$(mktemp -d /tmp/qdr615-program-XXXXXX)
sim_pid= program_pid=
windows_path() { case "$1" in [A-Z]:*) printf '%s' "$1" ;; *) printf 'Z:%s' "${1//\//\\}" ;; esac; }
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
    [ -z "$ocx" ] || "$wine_run" regsvr32 /s /u "$(windows_path "$ocx")" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
link=$WINEPREFIX/dosdevices/com7
mkdir -p "$out"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
drive() { "$wine_run" "$driver" "$@" 2>/dev/null | tr -d '\r'; }
# Frames of one kind the simulator received so far.
received() { grep -c "recv .*$1\$" "$work/sim.log" || true; }

[ -z "$ocx" ] || "$wine_run" regsvr32 /s "$(windows_path "$ocx")" || { echo "FAILED: regsvr32"; exit 1; }
rm -f "$WINEPREFIX/dosdevices/com9"
"$sim" --link "$link" --log "$work/sim.log" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -L "$link" ] && break; sleep 0.1; done
[ -L "$link" ] || { echo "the simulator made no link: $(cat "$work/sim.out")"; exit 1; }

"$wine_run" "$(windows_path "$program")" >/dev/null 2>&1 &
program_pid=$!

source "$(dirname "$0")/../window_wait.sh"

# The menus as a user opens them: Alt and the underlined letters, sent to the main window.
menu() {
    local window
    window=$(find_window --visible '^QDR615 \(BETA\)$' 60) || return 1
    xdotool windowactivate --sync "$window" key --clearmodifiers "$@"
}

# The splash, while the program sleeps its 2 s: on the screen it is the picture, its key colour
# cut out (there the root window's black shows).
if [ -n "${QDR615_SPLASH_PICTURE:-}" ]; then
    echo "=== the splash while the program waits"
    splash=$(find_window --visible '^SplashScreen$' 60) || { echo "FAILED: no splash"; exit 1; }
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$splash")"
    import -window root "$out/program-splash.png"
    searched=0
    find_window --visible '^QDR615 \(BETA\)$' 0 >/dev/null 2>"$work/late.err" || searched=$?
    case "$searched" in
        0) fail "the main window came before the screenshot of the splash" ;;
        2) cat "$work/late.err"; fail "could not tell whether the main window came before the splash's screenshot" ;;
    esac
    convert "$out/program-splash.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/splash.png"
    convert "$QDR615_SPLASH_PICTURE" -fill black -opaque '#FF00FF' "$work/expected.png"
    differing=$(compare -metric AE "$work/splash.png" "$work/expected.png" null: 2>&1 || true)
    echo "splash ${WIDTH}x${HEIGHT}: $differing pixels differ from the picture"
    [ "$WIDTH" = 355 ] && [ "$HEIGHT" = 139 ] && [ "${differing%%.*}" -lt 50 ] ||
        fail "the splash is not painted while the program waits"
fi

echo "=== a port that is not there"
drive port COM9 && menu alt+d c && drive unable COM9 ||
    fail "Unable to connect was not shown as it should be"

echo "=== Device -> Connect on COM7"
drive port COM7 && menu alt+d c
drive connected | tee "$work/connect.out"
grep -qx connected "$work/connect.out" || { fail "the program did not connect"; exit 1; }
read -r x y w h < <(sed -n 's/^control //p' "$work/connect.out") || true
# Both traces on the screen, in the control's rectangle.
green=0 red=0
for _ in $(seq 40); do
    import -window root "$out/program-connected.png"
    colours=$(convert "$out/program-connected.png" -crop "${w}x${h}+${x}+${y}" +repage \
        -format %c histogram:info:-)
    green=$(awk '/#00FF00 /{print $1+0}' <<<"$colours" | head -1)
    red=$(awk '/#FF0000 /{print $1+0}' <<<"$colours" | head -1)
    green=${green:-0} red=${red:-0}
    [ "$green" -gt 100 ] && [ "$red" -gt 100 ] && break
    sleep 0.25
done
echo "traces in the control's rectangle: $green green and $red red pixels"
echo "screenshot: $out/program-connected.png"
[ "$green" -gt 100 ] && [ "$red" -gt 100 ] || fail "both traces are not on the screen"

if [ "${QDR615_CONNECT_ONLY:-}" != 1 ]; then
    echo "=== a timebase step"
    drive timebase | tee "$work/timebase.out" || fail "the scope's echo of the timebase was not shown"
    step=$(sed -n 's/^timebase [0-9]* -> \([0-9]*\),.*/\1/p' "$work/timebase.out")
    if [ -n "$step" ]; then
        # The echo refreshes the window, and a refresh writes nothing back: one frame only.
        sleep 1
        grep "recv .*TX_COMMAND_SET_TIMEBASE\$" "$work/sim.log" || true
        [ "$(received TX_COMMAND_SET_TIMEBASE)" -eq 1 ] &&
            [ "$(received "0F 23 $(printf '%02X' "$step") .*TX_COMMAND_SET_TIMEBASE")" -eq 1 ] ||
            fail "the scope did not receive exactly one timebase $step"
    fi

    echo "=== the scope's answer moves the window's control back"
    drive mode-on-screen | tee "$work/mode.out" || fail "the trigger mode box did not take another item"
    mode=$(sed -n 's/^scope mode //p' "$work/mode.out")
    commands_before=$(grep -c 'recv ' "$work/sim.log")
    requests_before=$(received TX_COMMAND_READ_SCOPE_SETTINGS)
    menu alt+v r
    drive mode-shown "${mode:-0}" || fail "the trigger mode was not set back to the scope's"
    sleep 1
    requests=$(($(received TX_COMMAND_READ_SCOPE_SETTINGS) - requests_before))
    others=$(($(grep -c 'recv ' "$work/sim.log") - commands_before - requests))
    echo "Refresh Settings: $requests request(s), $others other command(s)"
    [ "$requests" -eq 1 ] && [ "$others" -eq 0 ] || fail "the refresh sent something to the scope"
fi

menu alt+d x
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Device -> Exit did not end the program"
exit "$failed"
