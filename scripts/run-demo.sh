#!/usr/bin/env bash
# Builds the program and runs it against the simulated scope.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
echo "Built. The simulator and the program are not part of the build yet."
