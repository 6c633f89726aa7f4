#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own: a silent install puts the three files,
# the licence and the README in Program Files, registers the control, and makes a Start-menu
# shortcut whose target starts the program, which connects through its menu to the simulator as
# COM7 and draws both traces; a silent uninstall leaves no file in the install folder and no key
# of ours in the registry.
# Usage: installer_test.sh WINE_PREFIX_SH WINE_RUN SETUP.exe SIM DRIVER.exe OUT_DIR
set -euo pipefail
prefix_sh=$1 wine_run=$2 setup=$(readlink -f "$3") sim=$4 driver=$5 out=$6
here=$(cd "$(dirname "$0")" && pwd)
clsid='{C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}'
libid='{443AE58A-8660-4706-A402-B48F27C19959}'
work=$(mktemp -d /tmp/qdr615-setup-XXXXXX)
export WINEPREFIX=$work/prefix
cleanup() { "$prefix_sh" --remove "$WINEPREFIX" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$prefix_sh" --serve "$WINEPREFIX" >/dev/null
failed=0
fail() { echo "FAILED: $*"; failed=1; }
wine() { "$wine_run" "$@"; }
# A registry key exists (reg query answers 0).
has_key() { wine reg query "$1" >/dev/null 2>&1; }

folder="$WINEPREFIX/drive_c/Program Files/QDR615"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QDR615"

echo "=== silent install"
wine "$(printf 'Z:%s' "${setup//\//\\}")" /S || fail "the installer returned $?"
for file in Qdr615.exe Qdr615Control.ocx qdr615core.dll LICENSE.txt README.md uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$file is not installed"
done
has_key "HKCR\\CLSID\\$clsid\\InprocServer32" || fail "the control is not registered"
installed=$(wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve 2>/dev/null | tr -d '\r' | grep -i 'REG_SZ' || true)
echo "registered: $installed"
case "$installed" in *'Program Files\QDR615\Qdr615Control.ocx'*) ;; *) fail "registered elsewhere: $installed" ;; esac
has_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QDR615' || fail "no uninstall entry"
[ -f "$menu/QDR615.lnk" ] || fail "no Start-menu shortcut"

echo "=== the shortcut's target"
# The link's own record of its target: the local path in its link information (ANSI).
target=$(strings "$menu/QDR615.lnk" | grep -E '^[A-Z]:\\.*\.exe$' | head -1 || true)
echo "target: $target"
case "$target" in *'Program Files\QDR615\Qdr615.exe') ;; *) fail "the shortcut points to '$target'" ;; esac
# Started from there, the program connects to the scope and draws its traces.
QDR615_CONNECT_ONLY=1 "$here/../../app/win32/tests/program_connect_test.sh" "$wine_run" "$sim" \
    "$driver" "$out" "$target" || fail "the installed program did not connect (see above)"
"$("$wine_run" --server)" -k 2>/dev/null || true
sleep 1

echo "=== silent uninstall"
wine "C:\\Program Files\\QDR615\\uninstall.exe" /S || fail "the uninstaller returned $?"
# The uninstaller runs from a copy of itself and returns at once: wait for it.
for _ in $(seq 60); do [ -e "$folder" ] || break; sleep 0.5; done
[ ! -e "$folder" ] || fail "left behind: $(ls -A "$folder" | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"
for key in "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" 'HKCR\QDR615CONTROL.Qdr615Ctrl.1' \
    'HKCR\QDR615CONTROL.Qdr615PropPage.1' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QDR615'; do
    ! has_key "$key" || fail "key left: $key"
done
[ "$failed" -eq 0 ] && echo "installer: install, shortcut and uninstall as expected"
exit "$failed"
