#!/usr/bin/env bash
# Builds every configuration and runs every test: default, ASan+UBSan, TSan,
# then a short fuzz run. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs="$(nproc)"

for preset in default asan tsan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== ${preset}: test"
    ctest --preset "$preset" -j "$jobs"
done

# The device library for Windows: both builds carry their build-time checks
# (export tables, layout); the 64-bit one also runs under Wine, against the
# default build's simulator.
for preset in win64 win32; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done
echo "=== win32: test"
ctest --preset win32 -j "$jobs"
if scripts/wine-run.sh --loader >/dev/null 2>&1; then
    echo "=== win64: test, under Wine"
    ctest --preset win64 -j "$jobs"
else
    echo "=== win64: test (wine64 is not installed: the tests under Wine are skipped)"
    ctest --preset win64 -j "$jobs" -LE wine
fi

if [ -x scripts/fuzz-short.sh ]; then
    echo "=== fuzz: short run"
    scripts/fuzz-short.sh
fi
echo "All configurations built and passed."
