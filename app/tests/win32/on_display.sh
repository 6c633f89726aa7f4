#!/usr/bin/env bash
# Runs a command on a display of its own (xvfb-run -a) under a window manager when one is
# installed: without one, Wine waits for each hidden window's state change in vain.
# In the test run's shared prefix (WINEPREFIX set), the Wine session's desktop process stays
# bound to the display (or to none) of the session's first program, so windows on this display
# need a session of their own: the prefix's session is ended first and last (the test runs
# alone), and a detached server is left for the tests after it.
# Usage: on_display.sh COMMAND [ARGS...]
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
export QDR615_WINE_SERVER=
if [ -n "${WINEPREFIX:-}" ]; then
    QDR615_WINE_SERVER=$("$here/../../../scripts/wine-run.sh" --server)
    "$QDR615_WINE_SERVER" -k 2>/dev/null || true
    "$QDR615_WINE_SERVER" -w 2>/dev/null || true
fi
status=0
xvfb-run -a bash -c '
    if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; fi
    status=0
    "$@" || status=$?
    if [ -n "$QDR615_WINE_SERVER" ]; then
        "$QDR615_WINE_SERVER" -k 2>/dev/null || true
        "$QDR615_WINE_SERVER" -w 2>/dev/null || true
    fi
    [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true
    exit "$status"' on_display "$@" || status=$?
if [ -n "$QDR615_WINE_SERVER" ]; then
    WINEDEBUG=-all "$QDR615_WINE_SERVER" -p30 </dev/null >/dev/null 2>&1 || true
fi
exit "$status"
