#!/usr/bin/env bash
# Builds everything, starts the simulated scope as COM1 and the program
# against it. The simulator stops when this script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-demo.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it in a desktop session." >&2
    exit 1
fi
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
# The build registered the control in its own folder; a registration of the user's still wins.
export XDG_DATA_DIRS="$PWD/build/default/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

sim=build/default/bin/qdr615-sim
"$sim" --port COM1 &
sim_pid=$!
stop_sim() {
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
}
trap stop_sim EXIT
trap 'exit 130' INT TERM
sleep 0.5
kill -0 "$sim_pid" 2>/dev/null || { echo "The simulator did not start." >&2; exit 1; }

# ---- The program: started here against COM1 -------------------------------
program=build/default/bin/Qdr615
if [ -x "$program" ]; then
    "$program"
else
    echo "The simulated scope runs as COM1: connect any program to the port name COM1."
    echo "Press Ctrl+C to stop it."
    wait "$sim_pid"
fi
# ----------------------------------------------------------------------------
