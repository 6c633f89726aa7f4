#!/usr/bin/env bash
# Registration of Qdr615Control.ocx under Wine, as regsvr32 does it: for the
# machine, then for the user alone (/n /i:user); each writes exactly the keys
# of the table and unregistering removes every one. A module whose embedded
# type library is damaged registers no class (SELFREG_E_TYPELIB). The version
# resource's fields, and the unload test of a module with no object.
# Usage: ocx_register_test.sh WINE_RUN OCX_PROBE.exe Qdr615Control.ocx TABLE
set -euo pipefail
wine_run=$1 probe=$2 ocx=$3 table=$4
: "${WINEPREFIX:?set WINEPREFIX to a prefix made by scripts/wine-prefix.sh}"

work=$(mktemp -d /tmp/qdr615-ocx-register-XXXXXX)
trap 'rm -rf "$work"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
ocx_win=$(windows_path "$ocx")
dir_win=$(windows_path "$(dirname "$ocx")")

failed=0
fail() { echo "FAILED: $*"; failed=1; }
run() { "$wine_run" "$@" | tr -d '\r'; }
keys() { run "$probe" keys "$1"; }
expected=$(grep -v '^#' "$table" | sed "s|%DIR%|${dir_win//\\/\\\\}|g" | LC_ALL=C sort)
same_keys() { # scope
    local got
    got=$(keys "$1" | LC_ALL=C sort)
    if [ "$got" != "$expected" ]; then
        fail "the $1 classes differ from the table:"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") || true
    fi
}
no_keys() { # scope what
    local got
    got=$(keys "$1")
    [ -z "$got" ] || { fail "$2: keys left under the $1 classes:"; printf '%s\n' "$got"; }
}
regsvr() { # expected-status args...
    local want=$1 status=0
    shift
    "$wine_run" regsvr32 /s "$@" || status=$?
    [ "$status" -eq "$want" ] || fail "regsvr32 $* exited $status, not $want"
}

echo "=== for the machine: regsvr32, then regsvr32 /u"
no_keys machine "before registering"
regsvr 0 "$ocx_win"
same_keys machine
no_keys user "registering for the machine"
regsvr 0 /u "$ocx_win"
no_keys machine "after regsvr32 /u"

echo "=== for the user: regsvr32 /n /i:user, then /u /n /i:user"
regsvr 0 /n /i:user "$ocx_win"
same_keys user
no_keys machine "registering for the user"
regsvr 0 /u /n /i:user "$ocx_win"
no_keys user "after regsvr32 /u /n /i:user"

echo "=== a damaged type library: SELFREG_E_TYPELIB, no class"
# The embedded library starts with the signature MSFT; a copy with it spoilt
# (beside the same DLLs) cannot load it.
copy=$work/Qdr615Control.ocx
cp "$(dirname "$ocx")"/*.dll "$work"/ 2>/dev/null || true
count=$(perl -0777 -ne 'print scalar(() = /MSFT/g)' "$ocx")
[ "$count" = 1 ] || fail "the module holds $count type library signatures, not 1"
perl -0777 -pe 's/MSFT/XSFT/' "$ocx" >"$copy"
result=$(run "$probe" call "$(windows_path "$copy")" DllRegisterServer)
[ "$result" = 0x80040200 ] || fail "DllRegisterServer of the damaged copy returned $result"
no_keys machine "a failed type library step"
no_keys user "a failed type library step"

echo "=== the export calls: register, unregister, unload test"
for call in DllRegisterServer DllUnregisterServer DllCanUnloadNow; do
    result=$(run "$probe" call "$ocx_win" $call)
    [ "$result" = 0x00000000 ] || fail "$call returned $result, not S_OK"
done
no_keys machine "DllUnregisterServer"

echo "=== version resource"
version=$(run "$probe" version "$ocx_win")
printf '%s\n' "$version"
want_version="FileVersion: 1.4.2.0
ProductVersion: 1.0.0.0
FileType: 2
Translation: 0409 1252
String FileVersion: 1.4.2.0
String ProductVersion: 1.0.0.0
String InternalName: Qdr615Control.ocx
String OriginalFilename: Qdr615Control.ocx
String ProductName: Qdr615 Control"
[ "$version" = "$want_version" ] || fail "the version resource differs"

[ "$failed" -eq 0 ] && echo "PASS: registration under Wine" || echo "FAILED: registration under Wine"
exit "$failed"
