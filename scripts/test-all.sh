#!/usr/bin/env bash
# Builds every configuration and runs every test: default, ASan+UBSan, TSan, the Windows builds
# (64-bit tests under Wine), then a short fuzz run. Exits non-zero on the first failure.
# Under CI=true a test may not pass by being skipped: a missing Wine, X server or window manager
# fails the run, and so does any test that ctest reports as skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
jobs="$(nproc)"
strict=false
[ "${CI:-}" = true ] && strict=true

if $strict; then
    missing=()
    scripts/wine-run.sh --loader >/dev/null 2>&1 || missing+=(wine64)
    for tool in xvfb-run Xvfb openbox xdotool import; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "CI: the tests need ${missing[*]}, which scripts/install-deps.sh did not bring" >&2
        exit 1
    fi
fi

# Runs one preset's tests; under CI a skipped test fails the run, named.
run_tests() {
    local preset=$1 log
    shift
    log="build/$preset/ctest-output.log"
    ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log"
    if $strict && grep -q '\*\*\*Skipped\|Not Run' "$log"; then
        echo "CI: tests of ${preset} were skipped:" >&2
        grep '\*\*\*Skipped\|Not Run' "$log" >&2
        return 1
    fi
}

for preset in default asan tsan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== ${preset}: test"
    run_tests "$preset"
done

# The Windows builds: both carry their build-time checks (export tables, layout); the 64-bit
# one also runs under Wine, against the default build's simulator.
for preset in win64 win32; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done
echo "=== win32: test"
run_tests win32
if scripts/wine-run.sh --loader >/dev/null 2>&1; then
    echo "=== win64: test, under Wine"
    run_tests win64
else
    echo "=== win64: test (wine64 is not installed: the tests under Wine are skipped)"
    run_tests win64 -LE wine
fi

if [ -x scripts/fuzz-short.sh ]; then
    echo "=== fuzz: short run"
    scripts/fuzz-short.sh
fi
echo "All configurations built and passed."
