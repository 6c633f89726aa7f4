#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build ccache pkg-config
    g++-multilib clang libclang-rt-14-dev
    mingw-w64 mingw-w64-tools nsis
    libgtest-dev libgmock-dev libbenchmark-dev
    wine64 googletest
    qt6-base-dev libgl1-mesa-dev libxcb1-dev
    xvfb xauth imagemagick x11-utils xdotool openbox
    fonts-liberation2
    dpkg-dev fakeroot file help2man man-db lintian appstream desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
