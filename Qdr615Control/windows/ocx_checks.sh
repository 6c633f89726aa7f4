#!/bin/sh
# Reads Qdr615Control.ocx with objdump -p, on the build machine:
#   exports: exactly the in-process server's five entry points, by name
#   imports: only the system's DLLs (and, once bound, qdr615core.dll)
# Usage: ocx_checks.sh exports|imports OBJDUMP FILE
set -eu
check=$1 objdump=$2 ocx=$3
dump=$("$objdump" -p "$ocx")
case $check in
exports)
    names=$(printf '%s\n' "$dump" | awk '
        /^\[Ordinal\/Name Pointer\] Table/ { listing = 1; next }
        listing && NF == 0 { listing = 0 }
        listing { print $NF }')
    want="DllCanUnloadNow
DllGetClassObject
DllInstall
DllRegisterServer
DllUnregisterServer"
    [ "$names" = "$want" ] || { printf 'exports of %s:\n%s\n' "$ocx" "$names" >&2; exit 1; }
    printf '%s\n' "$names"
    ;;
imports)
    imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    others=$(printf '%s\n' "$imports" | grep -v -x -e kernel32.dll -e msvcrt.dll -e user32.dll \
        -e gdi32.dll -e advapi32.dll -e ole32.dll -e oleaut32.dll -e comctl32.dll \
        -e comdlg32.dll -e windowscodecs.dll -e qdr615core.dll || true)
    [ -z "$others" ] || { echo "$ocx needs DLLs beyond the system's: $others" >&2; exit 1; }
    printf '%s\n' "$imports"
    ;;
*) echo "usage: ocx_checks.sh exports|imports OBJDUMP FILE" >&2; exit 2 ;;
esac
