#!/usr/bin/env bash
# Qdr615Control.ocx driven by outside clients under Wine, against qdr615-sim
# linked as COM8 (COM7 is the link test's, in the same prefix):
#   1. the system's script host (cscript) with a VBScript: made by its ProgID,
#      ComPort set and read back, Connect, RequestSettings, Timebase set and
#      the scope's confirmation read back, SampleFrames growing; the
#      simulator's log shows both commands arrive.
#   2. a compiled Automation client (ocx_client script): members by name, the
#      SettingsChanged event through a connection point, the timebase the
#      scope confirmed, sample frames growing.
#   3. the system's ATL host window (AtlAxWin) embedding it by ProgID
#      (ocx_client embed), a screenshot of the screen while it shows both
#      traces, and IViewObject2::Draw into a 512 x 256 bitmap, held on the
#      scope's last frame, equal pixel for pixel to the Linux control's
#      picture of that frame (ctrl_picture_compare of the default build).
# Wine's script host does not run the thread's messages while a script waits
# (its Sleep returns at once, its Popup runs on another thread): the control
# takes the reader's waiting notifications at each call, so the script sees
# the confirmed timebase and the frames grow; the event is checked through the
# compiled client, which pumps as hosts do.
#   4. the module's side (ocx_client module): the unload test, persistence,
#      the property page in the system's property frame, advise sinks, and
#      200 create/connect/destroy cycles without growth of handles.
# Usage: ocx_script_test.sh WINE_RUN SIM OCX CLIENT.exe OUT_DIR [clients|embed|module]
# (clients: stages 1 and 2, the default; embed: stage 3; module: stage 4.)
#
# Every Wine program of one run shares one display and one Wine session: the
# session's desktop process stays bound to the display (or to no display)
# that was there when the session's first program started, so a session left
# from another test, or one begun by a program without a display, gives later
# windows a desktop that is gone or has no driver, and their windows fail to
# appear now and then. So the run ends any session of the prefix first (the
# tests that share the prefix do not run beside this one), starts all its
# programs under one Xvfb, and ends its session before that display goes.
set -euo pipefail
wine_run=$1 sim=$2 ocx=$3 client=$4 out=$5 stages=${6:-clients}
# The Linux control's picture comparer, beside the simulator in the default build.
compare=$(dirname "$sim")/ctrl_picture_compare
: "${WINEPREFIX:?set WINEPREFIX to a prefix made by scripts/wine-prefix.sh}"
[ -x "$sim" ] || { echo "no simulator at $sim (build the default preset's qdr615-sim)"; exit 77; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
server=$("$wine_run" --server)
stamp() { echo "[$(date +%T.%3N)] $*"; }
if [ -z "${QDR615_OCX_DISPLAY_SESSION:-}" ]; then
    stamp "ending the prefix's Wine session, starting one display for this run"
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    export QDR615_OCX_DISPLAY_SESSION=1
    exec xvfb-run -a -s "-screen 0 640x400x24" "$0" "$@"
fi
stamp "display $DISPLAY"

work=$(mktemp -d /tmp/qdr615-ocx-script-XXXXXX)
sim_pid=
wm_pid=
cleanup() {
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
    "$wine_run" regsvr32 /s /u "$(windows_path "$ocx")" >/dev/null 2>&1 || true
    # The session ends with this display; its server's output is the test's.
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    # A server for the tests after this one, as the prefix's set-up leaves it:
    # detached from our output, which ctest waits on.
    WINEDEBUG=-all "$server" -p30 </dev/null >/dev/null 2>&1 || true
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
link=$WINEPREFIX/dosdevices/com8
mkdir -p "$out"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

start_sim() {
    : >"$work/sim.log"
    "$sim" --link "$link" --log "$work/sim.log" --log-all-bytes >"$work/sim.out" 2>&1 &
    sim_pid=$!
    local deadline=$((SECONDS + 30))
    until [ -L "$link" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
    [ -L "$link" ] || { echo "the simulator made no link: $(cat "$work/sim.out")"; exit 1; }
}
stop_sim() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
}

# A window manager, as a desktop has one (without it Wine waits in vain for
# the state changes of hidden windows), there before the first Wine program.
wm_pid=
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    deadline=$((SECONDS + 30))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.1
    done
    stamp "window manager: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || echo none)"
fi

"$wine_run" regsvr32 /s "$(windows_path "$ocx")" || { echo "FAILED: regsvr32"; exit 1; }
stamp "registered"

if [ "$stages" = clients ]; then
echo "=== cscript with a VBScript"
cat >"$work/scope.vbs" <<'EOF'
' Seconds since `since` (a Timer value), across midnight too.
Function Elapsed(since)
    Elapsed = Timer - since
    If Elapsed < 0 Then Elapsed = Elapsed + 86400
End Function
Set scope = CreateObject("QDR615CONTROL.Qdr615Ctrl.1")
WScript.Echo "ComPort " & scope.ComPort
scope.ComPort = "COM8"
WScript.Echo "ComPort " & scope.ComPort
WScript.Echo "Connect " & scope.Connect()
scope.RequestSettings
scope.Timebase = 5
' Busy waits to a deadline on the clock: Sleep returns at once in this host.
' VBScript compares no unsigned numbers: CLng makes them its own.
start = Timer
Do While CLng(scope.Timebase) <> 5 And Elapsed(start) < 30
Loop
WScript.Echo "Timebase confirmed " & scope.Timebase
' The first sample frame may come after the confirmation: the count is taken
' once frames arrive, then it must grow.
start = Timer
Do While CLng(scope.SampleFrames) = 0 And Elapsed(start) < 30
Loop
frames = CLng(scope.SampleFrames)
start = Timer
Do While CLng(scope.SampleFrames) <= frames And Elapsed(start) < 30
Loop
WScript.Echo "SampleFrames growing " & (frames > 0 And CLng(scope.SampleFrames) > frames)
scope.Disconnect
WScript.Echo "LinkState " & scope.LinkState
EOF
start_sim
# A script's run-time error ends it silently here (the host runs it in batch
# mode): the lines it printed tell how far it came.
status=0
"$wine_run" cscript.exe //nologo "$(windows_path "$work/scope.vbs")" 2>"$work/cscript.err" |
    tr -d '\r' | tee "$work/cscript.out" || status=$?
stop_sim
[ "$status" -eq 0 ] || { fail "the script host ended with status $status"; tail -n 20 "$work/cscript.err"; }
want="ComPort COM1
ComPort COM8
Connect True
Timebase confirmed 5
SampleFrames growing True
LinkState 0"
[ "$(cat "$work/cscript.out")" = "$want" ] || fail "cscript printed other lines than: $want"
grep -q 'recv .*TX_COMMAND_READ_SCOPE_SETTINGS' "$work/sim.log" ||
    fail "RequestSettings did not reach the scope"
grep -q 'recv 0F 23 05 .*TX_COMMAND_SET_TIMEBASE' "$work/sim.log" ||
    fail "Timebase = 5 did not reach the scope"

echo "=== a compiled Automation client"
start_sim
"$wine_run" "$client" script COM8 2>/dev/null | tr -d '\r' | tee "$work/client.out" ||
    fail "the Automation client (see above)"
stop_sim
grep -qx 'all seen' "$work/client.out" || fail "the Automation client missed something"
exit $failed
fi

if [ "$stages" = module ]; then
echo "=== the module's side: unload test, persistence, property page, advise sinks, cycles"
start_sim
"$wine_run" "$client" module COM8 "$(windows_path "$ocx")" 2>"$work/module.err" |
    tr -d '\r' | tee "$work/module.out" || fail "the module's checks (see above)"
stop_sim
grep -qx 'all seen' "$work/module.out" || { fail "the module's checks"; cat "$work/module.err"; }
exit $failed
fi

echo "=== embedded by AtlAxWin"
start_sim
rm -f "$out/ocx-atlaxwin.png" "$out/ocx-draw.bmp" "$out/ocx-draw.bmp.shot"
stamp "client started"
"$wine_run" "$client" embed COM8 "$(windows_path "$out/ocx-draw.bmp")" >"$work/embed.raw" \
    2>"$work/embed.err" &
client_pid=$!
# The client says READY once its window shows the control; until the deadline
# a client that has ended (the tool failed) is told apart from one that
# still shows no window.
deadline=$((SECONDS + 90))
ready=0
while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q READY "$work/embed.raw" 2>/dev/null && { ready=1; break; }
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.2
done
grep -q READY "$work/embed.raw" 2>/dev/null && ready=1
stamp "client: $(grep -c . "$work/embed.raw" 2>/dev/null || echo 0) lines written"
if [ "$ready" -eq 0 ]; then
    if kill -0 "$client_pid" 2>/dev/null; then
        fail "no window: the client showed none within 90 s"
    else
        fail "the client ended before its window was ready (the tool failed)"
    fi
fi
# The screen as the display shows it: both traces' colours on it, taken again
# until they are there or the deadline passes; a screenshot tool that fails
# is told apart from a screen without traces.
green=0 red=0 shot=none
deadline=$((SECONDS + 30))
while [ "$ready" -eq 1 ]; do
    if import -window root "$out/ocx-atlaxwin.png" 2>"$work/import.err"; then
        shot=taken
        colours=$(convert "$out/ocx-atlaxwin.png" -depth 8 txt:- 2>/dev/null)
        green=$(grep -c '#00FF00' <<<"$colours" || true)
        red=$(grep -c '#FF0000' <<<"$colours" || true)
        [ "$green" -gt 100 ] && [ "$red" -gt 100 ] && break
    else
        shot="failed: $(head -n 3 "$work/import.err")"
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.5
done
stamp "screenshot $shot"
: >"$out/ocx-draw.bmp.shot"  # the client may close its window now
wait "$client_pid" || fail "AtlAxWin embedding (see below)"
stamp "client ended"
stop_sim
tr -d '\r' <"$work/embed.raw" >"$work/embed.out"
cat "$work/embed.out"
[ "$failed" -eq 0 ] || { echo "--- client's standard error:"; tail -n 30 "$work/embed.err"; }
grep -qx 'all seen' "$work/embed.out" || fail "the embedded control missed something"
grep -q '^embedded: the control.s window is a visible the host.s child' "$work/embed.out" ||
    fail "the control's window is not shown in the host"
grep -q '^Draw 0x00000000: [1-9][0-9]* green and [1-9][0-9]* red pixels' "$work/embed.out" ||
    fail "IViewObject2::Draw drew no traces"
if [ "$ready" -eq 1 ]; then
    case $shot in
    taken)
        echo "screenshot $out/ocx-atlaxwin.png: $green green and $red red pixels"
        [ "$green" -gt 100 ] && [ "$red" -gt 100 ] || fail "the screenshot does not show both traces"
        ;;
    *) fail "the screenshot tool $shot" ;;
    esac
fi
# IViewObject2::Draw, held on the scope's last sample frame, against the
# Linux control's picture of that frame.
grep ' sent 0F 31 ' "$work/sim.log" | tail -n 1 | cut -d' ' -f3- >"$work/last-frame.hex"
if [ -x "$compare" ]; then
    mkdir -p "$work/home/run" && chmod 700 "$work/home/run"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
        XDG_STATE_HOME=$work/home/state XDG_RUNTIME_DIR=$work/home/run \
        "$compare" "$work/last-frame.hex" "$out/ocx-draw.bmp" "$out/ocx-linux.ppm" ||
        fail "IViewObject2::Draw differs from the Linux control's picture"
else
    fail "no Linux picture comparer at $compare (build the default preset's ctrl_picture_compare)"
fi
exit $failed
