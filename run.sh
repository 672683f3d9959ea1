#!/usr/bin/env bash
# Installs what is missing, builds Tolvek and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh --target tolvek App
exec "${BUILD_DIR:-build}/bin/tolvek" "$@"
