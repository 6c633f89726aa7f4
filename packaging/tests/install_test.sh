#!/usr/bin/env bash
# The package as a user gets it: built with cpack from this build folder, checked by lintian
# (no error) and the desktop validators, unpacked with dpkg-deb -x into a temporary root, and
# its program run under xvfb-run with an empty home against its own simulator, using only the
# registration the package ships. Its module paths name /usr; they are moved into the
# temporary root, the rest of the file is used as shipped.
# Usage: install_test.sh BUILD_DIR CPACK SMOKE_SCRIPT TRACE_PIXELS
# Exit 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
build=$1 cpack=$2 smoke=$3 trace_pixels=$4

for tool in dpkg-deb lintian appstreamcli desktop-file-validate xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (scripts/install-deps.sh brings it): install test skipped"
        exit 77
    fi
done

work=$(mktemp -d /tmp/qdr615-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/qdr615_*_amd64.deb)
echo "package: $(basename "$deb")"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
grep -v '^running with root' "$work/lintian.log" || true
if grep -q '^E: ' "$work/lintian.log"; then
    echo "lintian reports errors"
    exit 1
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root/usr/share/applications/qdr615.desktop"
for f in usr/bin/Qdr615 usr/bin/qdr615-sim usr/share/icons/hicolor/scalable/apps/qdr615.svg \
    usr/share/icons/hicolor/16x16/apps/qdr615.png usr/share/icons/hicolor/256x256/apps/qdr615.png \
    usr/share/man/man1/Qdr615.1.gz usr/include/qdr615/qdr615core.h; do
    [ -e "$root/$f" ] || { echo "the package lacks /$f"; exit 1; }
done
pc=$(ls "$root"/usr/lib/*/pkgconfig/qdr615core.pc)
grep -qx 'prefix=/usr' "$pc" || { echo "qdr615core.pc does not name /usr:"; cat "$pc"; exit 1; }

# The shipped registration: every module it names is a file of the package under /usr.
registry=$root/usr/share/qdr615/classes
modules=$(awk -F'\t' '$1 == "class" { print $3 } $1 == "typelib" { print $4 }' "$registry" | sort -u)
[ -n "$modules" ] || { echo "the package registers nothing:"; cat "$registry"; exit 1; }
for m in $modules; do
    case $m in /usr/*) ;; *) echo "registered outside /usr: $m"; exit 1 ;; esac
    [ -f "$root$m" ] || { echo "registered module missing from the package: $m"; exit 1; }
done
sed -i "s|\t/usr/|\t$root/usr/|g" "$registry"

# Only the unpacked system folder: nothing of this machine's registrations takes part.
export XDG_DATA_DIRS=$root/usr/share
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME
"$smoke" "$root/usr/bin/Qdr615" "$root/usr/bin/qdr615-sim" - - "$trace_pixels"
