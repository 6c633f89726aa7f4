#!/usr/bin/env bash
# Makes a Wine prefix for running the Windows build's programs and prints its path.
# Usage: wine-prefix.sh [--serve] [DIR]
#          DIR      where to make it (emptied first); default a new temporary folder
#          --serve  leave its server running (it ends 30 s after its last program), so
#                   each program started in it does not wait for Wine to start up
#        wine-prefix.sh --remove DIR   stops the prefix's server and deletes it
# Unattended and quiet: no debug output, no installer prompts, no display.
# Exit 77 (skipped) when wine64 is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine=$("$here/wine-run.sh" --loader) || exit $?
server=$("$here/wine-run.sh" --server)

stop_server() {
    [ ! -f "$1/system.reg" ] || WINEPREFIX=$1 "$server" -k 2>/dev/null || true
}

serve=0
case "${1:-}" in
    --remove)
        [ $# -eq 2 ] || { echo "usage: wine-prefix.sh --remove DIR" >&2; exit 2; }
        stop_server "$2"
        rm -rf "$2"
        exit 0 ;;
    --serve) serve=1; shift ;;
esac

if [ $# -ge 1 ]; then
    prefix=$1
    stop_server "$prefix"
    rm -rf "$prefix"
    mkdir -p "$prefix"
else
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/qdr615-wine-XXXXXX")
fi
prefix=$(cd "$prefix" && pwd)

# No Mono or Gecko: nothing here uses .NET or HTML, and their installers would ask.
log=$(mktemp)
if ! WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
    "$wine" wineboot -i >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "wine-prefix.sh: wineboot failed in $prefix" >&2
    exit 1
fi
rm -f "$log"
# wineboot returns before the server has written the registry: wait for it.
WINEPREFIX=$prefix "$server" -w
[ -f "$prefix/system.reg" ] || { echo "wine-prefix.sh: no registry in $prefix" >&2; exit 1; }
if [ "$serve" -eq 1 ]; then
    # Detached from our output: a server holding it would keep ctest waiting.
    WINEPREFIX=$prefix WINEDEBUG=-all "$server" -p30 </dev/null >/dev/null 2>&1
fi
echo "$prefix"
