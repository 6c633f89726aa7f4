#!/usr/bin/env bash
# Builds the receive-stream fuzz target (fuzz preset, clang + libFuzzer) and
# runs it for about a minute on a copy of the saved corpus in qdr615core/fuzz/corpus.
# A crashing input is kept as build/fuzz/crash-*. Usage: fuzz-short.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target rx_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r qdr615core/fuzz/corpus "$work/corpus"
build/fuzz/bin/rx_fuzz -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/ "$work/corpus"
