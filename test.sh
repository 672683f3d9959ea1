#!/usr/bin/env bash
# Installs what is missing, builds Tolvek with its tests and runs all of them.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
start=$(date +%s)
bash scripts/build.sh
built=$(date +%s)
echo "build took $((built - start)) s"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
echo "tests took $(($(date +%s) - built)) s"
