#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own, used as a careless user would:
# - a silent install puts the three stripped files, the licence and the README in Program Files,
#   registers the control, writes a complete uninstall entry and a Start-menu shortcut whose
#   target starts the program, which connects through its menu to the simulator as COM7;
# - a copy of the uninstaller run from another folder changes nothing there nor in the install;
# - a silent uninstall leaves no file in the install folder and no key of ours in the registry;
# - /D= chooses the folder; while the program runs from it, installing over it and uninstalling
#   it fail and change nothing;
# - /CURRENTUSER registers the control in the user's classes alone, and uninstalls cleanly;
# - a control that cannot be registered fails the install, and that install can be removed.
# Usage: installer_test.sh WINE_PREFIX_SH WINE_RUN SETUP.exe SIM DRIVER.exe OUT_DIR
#                          UNREGISTRABLE_SETUP.exe
set -euo pipefail
prefix_sh=$1 wine_run=$2 setup=$(readlink -f "$3") sim=$4 driver=$5 out=$6
unregistrable=$(readlink -f "$7")
here=$(cd "$(dirname "$0")" && pwd)
clsid='{C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}'
libid='{443AE58A-8660-4706-A402-B48F27C19959}'
progid='QDR615CONTROL.Qdr615Ctrl.1'
entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\QDR615'
work=$(mktemp -d /tmp/qdr615-setup-XXXXXX)
export WINEPREFIX=$work/prefix
program_pid=
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    "$prefix_sh" --remove "$WINEPREFIX" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$prefix_sh" --serve "$WINEPREFIX" >/dev/null
failed=0
fail() { echo "FAILED: $*"; failed=1; }
wine() { "$wine_run" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# A registry key exists (reg query answers 0).
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# A value's data, as reg query prints it.
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" || true; }
# The default value of the control's InprocServer32 in one hive's classes.
server_of() { wine reg query "$1\\CLSID\\$clsid\\InprocServer32" /ve 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *(Default) *REG_[A-Z_]* *//p' || true; }
# Runs a program of the prefix and says its exit status (0 or not), never stopping the test.
status_of() { local s=0; wine "$@" >/dev/null 2>&1 || s=$?; echo "$s"; }
# A path that should disappear: polled to a deadline, since the uninstaller returns at once
# and works on from a copy of itself; its folder is the last thing it removes.
wait_gone() { for _ in $(seq 120); do [ -e "$1" ] || return 0; sleep 0.5; done; return 1; }
# The local path a shortcut records (the ANSI copy in its link information).
link_target() { strings "$1" | grep -E '^[A-Z]:\\.*\.exe$' | head -1 || true; }
# Ends every program of the prefix, and its server: the next program starts another.
end_programs() { "$("$wine_run" --server)" -k 2>/dev/null || true; sleep 1; }
# The program's main window is on the screen (polled to a deadline).
wait_window() {
    for _ in $(seq 120); do
        xdotool search --onlyvisible --name '^QDR615 \(BETA\)$' >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}

folder="$WINEPREFIX/drive_c/Program Files/QDR615"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QDR615"
files="Qdr615.exe Qdr615Control.ocx qdr615core.dll LICENSE.txt README.md uninstall.exe"

echo "=== silent install"
[ "$(status_of "$(windows_path "$setup")" /S)" = 0 ] || fail "the installer failed"
for file in $files; do
    [ -f "$folder/$file" ] || fail "$file is not installed"
done
has_key "HKCR\\CLSID\\$clsid\\InprocServer32" || fail "the control is not registered"
installed=$(server_of HKCR)
echo "registered: $installed"
case "$installed" in *'Program Files\QDR615\Qdr615Control.ocx'*) ;; *) fail "registered elsewhere: $installed" ;; esac
has_key "HKLM\\$entry" || fail "no uninstall entry"
[ -f "$menu/QDR615.lnk" ] || fail "no Start-menu shortcut"

echo "=== the uninstall entry"
for name in DisplayName DisplayVersion Publisher DisplayIcon EstimatedSize InstallLocation \
    UninstallString QuietUninstallString; do
    echo "$name: $(value "HKLM\\$entry" "$name")"
done
[ -n "$(value "HKLM\\$entry" Publisher)" ] || fail "the entry names no publisher"
case "$(value "HKLM\\$entry" DisplayIcon)" in *'Program Files\QDR615\Qdr615.exe'*) ;;
    *) fail "the entry's icon is not the program's" ;; esac
size=$(value "HKLM\\$entry" EstimatedSize)
kilobytes=$(( $(du -skL "$folder" | cut -f1) ))
echo "the folder takes $kilobytes KB"
# The size in KB, as the folder's files take it (du rounds each file up to a block).
[ -n "$size" ] && [ $((size)) -gt $((kilobytes / 2)) ] && [ $((size)) -le $((kilobytes + 64)) ] ||
    fail "the entry's size '$size' is not the folder's $kilobytes KB"

echo "=== stripped files in the installer, the build's own kept whole"
for file in Qdr615.exe Qdr615Control.ocx qdr615core.dll; do
    ! grep -qa '\.debug_info' "$folder/$file" || fail "the installed $file carries debug info"
done
built=$(dirname "$(readlink -f "$driver")")/Qdr615.exe
grep -qa '\.debug_info' "$built" || fail "the build's $built lost its debug info"
echo "installed Qdr615.exe: $(stat -c %s "$folder/Qdr615.exe") bytes, the build's $(stat -c %s "$built")"

echo "=== the shortcut's target"
target=$(link_target "$menu/QDR615.lnk")
echo "target: $target"
case "$target" in *'Program Files\QDR615\Qdr615.exe') ;; *) fail "the shortcut points to '$target'" ;; esac
# Started from there, the program connects to the scope and draws its traces.
QDR615_CONNECT_ONLY=1 "$here/../../app/tests/win32/program_connect_test.sh" "$wine_run" "$sim" \
    "$driver" "$out" "$target" || fail "the installed program did not connect (see above)"
end_programs

echo "=== a copy of the uninstaller run from another folder"
copy="$WINEPREFIX/drive_c/QdrCopy"
mkdir -p "$copy"
cp "$folder/uninstall.exe" "$copy/"
echo "a README of someone else's" >"$copy/README.md"
echo "a licence of someone else's" >"$copy/LICENSE.txt"
# _?= runs it in place, so its status is its own.
status=$(status_of 'C:\QdrCopy\uninstall.exe' /S '_?=C:\QdrCopy')
echo "status: $status"
[ "$status" != 0 ] || fail "the copy reported success"
[ -f "$copy/README.md" ] && [ -f "$copy/LICENSE.txt" ] || fail "the copy deleted its folder's files"
[ -f "$folder/Qdr615.exe" ] || fail "the copy removed the install's files"
has_key "HKLM\\$entry" || fail "the copy removed the install's uninstall entry"
[ -f "$menu/QDR615.lnk" ] || fail "the copy removed the install's shortcut"
[ -n "$(server_of HKLM\\Software\\Classes)" ] || fail "the copy removed the control's registration"
end_programs

echo "=== silent uninstall"
[ "$(status_of 'C:\Program Files\QDR615\uninstall.exe' /S)" = 0 ] || fail "the uninstaller failed"
wait_gone "$folder" || fail "left behind: $(ls -A "$folder" | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"
for key in "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" "HKCR\\$progid" \
    'HKCR\QDR615CONTROL.Qdr615PropPage.1' "HKLM\\$entry"; do
    ! has_key "$key" || fail "key left: $key"
done
end_programs

echo "=== silent install into the folder /D= names"
nospace="$WINEPREFIX/drive_c/QdrNoSpace"
[ "$(status_of "$(windows_path "$setup")" /S '/D=C:\QdrNoSpace')" = 0 ] || fail "the installer failed"
[ -f "$nospace/Qdr615.exe" ] || fail "nothing in C:\\QdrNoSpace"
[ ! -e "$folder" ] || fail "installed into Program Files all the same"
[ "$(value "HKLM\\$entry" InstallLocation)" = 'C:\QdrNoSpace' ] ||
    fail "the entry's folder is '$(value "HKLM\\$entry" InstallLocation)'"
case "$(server_of HKCR)" in 'C:\QdrNoSpace\Qdr615Control.ocx') ;;
    *) fail "the control is registered as '$(server_of HKCR)'" ;; esac

if [ -f "$nospace/Qdr615.exe" ]; then
    echo "=== installing over the running program"
    "$wine_run" 'C:\QdrNoSpace\Qdr615.exe' >/dev/null 2>&1 &
    program_pid=$!
    wait_window || fail "the program's window did not show"
    # The earlier install's README, to see that nothing is written over it.
    echo "the README of the earlier install" >"$nospace/README.md"
    before=$(cd "$nospace" && md5sum $files)
    status=$(status_of "$(windows_path "$setup")" /S '/D=C:\QdrNoSpace')
    echo "status: $status"
    [ "$status" != 0 ] || fail "installing over the running program reported success"
    [ "$(cd "$nospace" && md5sum $files)" = "$before" ] || fail "installing over the running program changed files"

    echo "=== uninstalling the running program"
    status=$(status_of 'C:\QdrNoSpace\uninstall.exe' /S '_?=C:\QdrNoSpace')
    echo "status: $status"
    [ "$status" != 0 ] || fail "uninstalling the running program reported success"
    for file in $files; do [ -f "$nospace/$file" ] || fail "$file was removed"; done
    has_key "HKLM\\$entry" || fail "the uninstall entry was removed"
    [ -f "$menu/QDR615.lnk" ] || fail "the shortcut was removed"
    [ -n "$(server_of HKLM\\Software\\Classes)" ] || fail "the control's registration was removed"
    kill "$program_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    program_pid=
    end_programs
else
    fail "no install in C:\\QdrNoSpace to run the program from: the checks of a running program did not run"
fi

echo "=== uninstalling it once it is closed"
[ "$(status_of 'C:\QdrNoSpace\uninstall.exe' /S)" = 0 ] || fail "the uninstaller failed"
wait_gone "$nospace" || fail "left behind: $(ls -A "$nospace" | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"
! has_key "HKLM\\$entry" || fail "the uninstall entry is left"
! has_key "HKCR\\CLSID\\$clsid" || fail "the control's registration is left"
end_programs

echo "=== per-user install (/CURRENTUSER)"
user_home=$(ls -d "$WINEPREFIX"/drive_c/users/* | grep -v '/Public$' | head -1)
user_folder="$user_home/AppData/Local/Programs/QDR615"
user_menu="$user_home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/QDR615"
[ "$(status_of "$(windows_path "$setup")" /S /CURRENTUSER)" = 0 ] || fail "the installer failed"
for file in $files; do
    [ -f "$user_folder/$file" ] || fail "$file is not in the user's programs"
done
user_server=$(server_of 'HKCU\Software\Classes')
echo "registered for the user: $user_server"
case "$user_server" in *'AppData\Local\Programs\QDR615\Qdr615Control.ocx') ;;
    *) fail "the user's classes name '$user_server'" ;; esac
has_key "HKCU\\Software\\Classes\\$progid" || fail "no ProgID in the user's classes"
! has_key "HKLM\\Software\\Classes\\CLSID\\$clsid" || fail "the control is registered for the machine"
! has_key "HKLM\\Software\\Classes\\$progid" || fail "the ProgID is registered for the machine"
has_key "HKCU\\$entry" || fail "no uninstall entry for the user"
! has_key "HKLM\\$entry" || fail "an uninstall entry for the machine"
[ -f "$user_menu/QDR615.lnk" ] || fail "no shortcut in the user's Start menu"
target=$(link_target "$user_menu/QDR615.lnk")
echo "target: $target"
case "$target" in *'AppData\Local\Programs\QDR615\Qdr615.exe') ;; *) fail "the shortcut points to '$target'" ;; esac
# COM finds the user's classes through HKCR, the merged view; Wine 8 merges no HKCU classes
# into it, so there the program cannot create its control from a per-user install.
if ! has_key "HKCR\\CLSID\\$clsid"; then
    echo "NOTE: this Wine shows no user's classes under HKCR: the program is not started from the per-user install"
elif [ -n "$target" ]; then
    QDR615_CONNECT_ONLY=1 "$here/../../app/tests/win32/program_connect_test.sh" "$wine_run" "$sim" \
        "$driver" "$out/per-user" "$target" || fail "the user's program did not connect (see above)"
fi
end_programs
echo "=== per-user uninstall"
user_uninstall=$(value "HKCU\\$entry" QuietUninstallString)
echo "uninstall: $user_uninstall"
user_name=$(basename "$user_home")
[ -f "$user_folder/uninstall.exe" ] &&
    [ "$(status_of "C:\\users\\$user_name\\AppData\\Local\\Programs\\QDR615\\uninstall.exe" /S)" = 0 ] ||
    fail "the uninstaller failed"
wait_gone "$user_folder" || fail "left behind: $(ls -A "$user_folder" | tr '\n' ' ')"
[ ! -e "$user_menu" ] || fail "the user's Start-menu folder is left"
for key in "HKCU\\Software\\Classes\\CLSID\\$clsid" "HKCU\\Software\\Classes\\$progid" \
    "HKCU\\Software\\Classes\\TypeLib\\$libid" "HKCU\\$entry"; do
    ! has_key "$key" || fail "key left: $key"
done
end_programs

echo "=== a control that cannot be registered"
broken="$WINEPREFIX/drive_c/QdrBroken"
status=$(status_of "$(windows_path "$unregistrable")" /S '/D=C:\QdrBroken')
echo "status: $status"
[ "$status" != 0 ] || fail "the install reported success"
[ ! -e "$menu/QDR615.lnk" ] || fail "a shortcut to a program without its control"
[ "$(value "HKLM\\$entry" InstallLocation)" = 'C:\QdrBroken' ] || fail "the failed install cannot be uninstalled"
if [ -f "$broken/uninstall.exe" ]; then
    [ "$(status_of 'C:\QdrBroken\uninstall.exe' /S)" = 0 ] || fail "its uninstaller failed"
    wait_gone "$broken" || fail "left behind: $(ls -A "$broken" | tr '\n' ' ')"
    ! has_key "HKLM\\$entry" || fail "the uninstall entry is left"
else
    fail "the failed install has no uninstaller"
fi

[ "$failed" -eq 0 ] && echo "installer: installs, uninstalls and refusals as expected"
exit "$failed"
