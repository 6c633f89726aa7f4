#!/bin/sh
# Reads a Windows binary with objdump -p and checks
#   exports: qdr615core.dll's export table (ordinal, name) is exactly the
#            library's fixed table, the trigger-level export under the name
#            of the DLL's bitness;
#   imports: qdr615core.dll needs no DLL but the system's own;
#   caller:  a program linked against the import library asks qdr615core.dll
#            for exactly the table's names.
# Usage: dll_exports_test.sh exports|imports|caller OBJDUMP FILE 32|64
set -eu
check=$1 objdump=$2 dll=$3 bits=$4

case $bits in
32) trigger_level=_qdr615_cmd_trigger_level@8 ;; # __stdcall, two 4-byte arguments
64) trigger_level=qdr615_cmd_trigger_level ;;    # one calling convention, no decoration
*) echo "bits must be 32 or 64, not $bits" >&2; exit 2 ;;
esac

dump=$("$objdump" -p "$dll")

fail() {
    printf '%s\n' "$1" >&2
    exit 1
}

expected="1 qdr615_init
2 qdr615_shutdown
3 qdr615_connect
4 qdr615_disconnect
5 qdr615_checksum
6 qdr615_cmd_beep
7 qdr615_set_baud_rate
8 qdr615_cmd_hold
9 qdr615_cmd_req_settings
10 qdr615_cmd_keybeep
11 qdr615_cmd_reset
12 qdr615_cmd_channel_mode
13 qdr615_cmd_autorange
14 qdr615_cmd_trigger_edge
15 qdr615_cmd_trigger_limits
16 qdr615_cmd_trigger_mode
17 qdr615_cmd_trigger_chan
18 qdr615_cmd_input_coupling
19 qdr615_cmd_probe_mode
20 qdr615_cmd_y_pos
21 qdr615_cmd_volt_div
22 qdr615_cmd_timebase
23 qdr615_cmd_gnd
24 $trigger_level"

case $check in
exports)
    base=$(printf '%s\n' "$dump" | sed -n 's/^Export Address Table -- Ordinal Base \([0-9][0-9]*\).*/\1/p')
    [ -n "$base" ] || fail "no export table in $dll"
    # "[Ordinal/Name Pointer] Table" lists "[index] name", index = ordinal - base.
    named=$(printf '%s\n' "$dump" | awk -v base="$base" '
        /^\[Ordinal\/Name Pointer\] Table/ { listing = 1; next }
        listing && NF == 0 { listing = 0 }
        listing { gsub(/[][]/, " "); print $1 + base, $2 }' | sort -n)
    # Every slot of the address table, so that an export without a name shows too.
    slots=$(printf '%s\n' "$dump" | grep -c 'Export RVA\|Forwarder RVA' || true)

    if [ "$named" != "$expected" ]; then
        printf 'export table of %s differs (ordinal name):\n' "$dll" >&2
        printf '%s\n' "$expected" >"${TMPDIR:-/tmp}/dll_exports_expected.$$"
        printf '%s\n' "$named" | diff "${TMPDIR:-/tmp}/dll_exports_expected.$$" - >&2 || true
        rm -f "${TMPDIR:-/tmp}/dll_exports_expected.$$"
        exit 1
    fi
    [ "$slots" -eq 24 ] || fail "$dll has $slots export slots, not 24"
    printf '%s\n' "$named"
    ;;
imports)
    # The DLL links its compiler runtime in: kernel, C runtime, window messages.
    imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    [ -n "$imports" ] || fail "no imports found in $dll"
    others=$(printf '%s\n' "$imports" | grep -v -x -e kernel32.dll -e msvcrt.dll -e user32.dll || true)
    [ -z "$others" ] || fail "$dll needs DLLs beyond the system's: $others"
    printf '%s\n' "$imports"
    ;;
caller)
    asked=$(printf '%s\n' "$dump" | awk '
        /^[[:space:]]*DLL Name: / { listing = ($3 == "qdr615core.dll"); next }
        listing && NF == 0 { listing = 0 }
        listing && $1 != "vma:" { print $3 }' | sort)
    wanted=$(printf '%s\n' "$expected" | cut -d' ' -f2 | sort)
    [ "$asked" = "$wanted" ] || fail "$dll asks qdr615core.dll for:
$asked"
    printf '%s\n' "$asked"
    ;;
*)
    echo "check must be exports, imports or caller, not $check" >&2
    exit 2
    ;;
esac
