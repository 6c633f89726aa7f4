#!/bin/sh
# Reads Qdr615Control.ocx with objdump -p, on the build machine:
#   exports: exactly the in-process server's five entry points, by name
#   imports: only the system's DLLs and qdr615core.dll
#   binding: from qdr615core.dll exactly ordinals 1-4, 6, 8, 9 and 12-23 by
#            number and the trigger level by the name given
# Usage: ocx_checks.sh exports|imports OBJDUMP FILE
#        ocx_checks.sh binding OBJDUMP FILE TRIGGER_LEVEL_NAME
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
binding)
    # objdump lists an import by ordinal with no name, its table entry having
    # the top bit set and the ordinal in the low 16 bits; one by name with its
    # hint and name.
    table=$(printf '%s\n' "$dump" | awk '
        /DLL Name:/ { core = tolower($NF) == "qdr615core.dll"; next }
        core && /Hint\/Ord/ { listing = 1; next }
        listing && NF == 0 { listing = 0; core = 0 }
        listing && NF == 3 && $3 == "<none>" { print "ordinal 0x" substr($1, length($1) - 3); next }
        listing && NF >= 3 { print "name " $3 }' |
        while read -r kind value; do
            [ "$kind" = ordinal ] && value=$((value))
            echo "$kind $value"
        done | sort -k1,1 -k2,2n)
    want=$(for n in 1 2 3 4 6 8 9 12 13 14 15 16 17 18 19 20 21 22 23; do echo "ordinal $n"; done
           echo "name $4")
    want=$(printf '%s\n' "$want" | sort -k1,1 -k2,2n)
    [ "$table" = "$want" ] || { printf 'qdr615core.dll imports of %s:\n%s\n' "$ocx" "$table" >&2; exit 1; }
    printf '%s\n' "$table"
    ;;
*) echo "usage: ocx_checks.sh exports|imports|binding OBJDUMP FILE [NAME]" >&2; exit 2 ;;
esac
