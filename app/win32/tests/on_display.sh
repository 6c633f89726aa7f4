#!/usr/bin/env bash
# Runs a command on a display of its own (xvfb-run -a) under a window manager when one is
# installed: without one, Wine waits for each hidden window's state change in vain.
# Usage: on_display.sh COMMAND [ARGS...]
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
exec xvfb-run -a bash -c '
    if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; fi
    status=0
    "$@" || status=$?
    [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true
    exit "$status"' on_display "$@"
