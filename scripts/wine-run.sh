#!/usr/bin/env bash
# Runs a Windows program under the 64-bit Wine loader in the prefix WINEPREFIX
# (made by wine-prefix.sh), quietly. CMake's cross-compiling emulator for the
# win64 build: ctest runs every Windows test program through it.
# Usage: wine-run.sh PROGRAM.exe [ARGS...]
#        wine-run.sh --loader | --server   print the path of wine64 or its wineserver
# Exit 77 (skipped) when the loader is not installed.
set -euo pipefail

# Debian's wine64 package puts its loader in its lib folder, with no command on
# PATH unless the wine package is installed as well.
loader=${QDR615_WINE64:-}
if [ -z "$loader" ]; then
    loader=$(command -v wine64 2>/dev/null || true)
    [ -n "$loader" ] || [ ! -x /usr/lib/wine/wine64 ] || loader=/usr/lib/wine/wine64
fi
if [ -z "$loader" ]; then
    echo "wine-run.sh: wine64 is not installed" >&2
    exit 77
fi
case "${1:-}" in
    --loader) echo "$loader"; exit 0 ;;
    --server)
        server=$(dirname "$(readlink -f "$loader")")/wineserver
        [ -x "$server" ] || server=$(command -v wineserver)
        echo "$server"
        exit 0 ;;
    "") echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2; exit 2 ;;
esac

if [ -z "${WINEPREFIX:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-run.sh: WINEPREFIX does not name a Wine prefix (scripts/wine-prefix.sh makes one)" >&2
    exit 2
fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec "$loader" "$@"
