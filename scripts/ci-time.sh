#!/usr/bin/env bash
# Times what CI does on a two-core machine: a fresh clone of the current commit (uncommitted changes are not in
# it) is built on two cores without the compiler cache, then every test runs. Prints the build and test times.
# CORES picks the processors (default 0,1); KEEP=1 keeps the clone.
set -euo pipefail
source_tree=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_tree" rev-parse HEAD)
cores=${CORES:-0,1}
work=$(mktemp -d /tmp/tolvek-ci-XXXXXX)
if [ "${KEEP:-0}" != 1 ]; then
    trap 'rm -rf "$work"' EXIT
fi
git clone -q --no-checkout "$source_tree" "$work/tolvek"
git -C "$work/tolvek" checkout -q --detach "$commit"

export CCACHE_DISABLE=1
start=$(date +%s)
taskset -c "$cores" cmake -S "$work/tolvek" -B "$work/tolvek/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
taskset -c "$cores" cmake --build "$work/tolvek/build" -j2
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
taskset -c "$cores" ctest --test-dir "$work/tolvek/build" --output-on-failure -j2 || status=$?
tested=$(date +%s)
echo "commit $commit on cores $cores: build $((built - start)) s, tests $((tested - built)) s" \
     "(load average at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
exit $status
