#!/usr/bin/env bash
# Runs a command on a busy machine: each given processor also runs one busy loop pinned to it, for as long as the
# command runs; the command itself runs on those processors too. The loops end with the command, whatever becomes of
# it (its failure, Ctrl+C, a signal to this script). Exits with the command's status.
#
#   scripts/busy-cores.sh [-c CORES] [-l LOOPS] -- COMMAND [ARG...]
#
# CORES: a list for taskset (default 0,1); LOOPS: busy loops per processor (default 1).
# Example: scripts/busy-cores.sh -c 0,1 -- ctest --test-dir build -j2
set -euo pipefail

cores=0,1
loops=1
while [ $# -gt 0 ]; do
    case "$1" in
    -c) cores=$2; shift 2 ;;
    -l) loops=$2; shift 2 ;;
    --) shift; break ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [-c CORES] [-l LOOPS] -- COMMAND [ARG...]" >&2
    exit 2
fi
command -v taskset >/dev/null || { echo "taskset (util-linux) is missing" >&2; exit 2; }

# Expands a taskset list such as "0,2-3" into one processor number a line.
processors() {
    local part
    IFS=, read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            seq "${part%-*}" "${part#*-}"
        else
            echo "$part"
        fi
    done
}

pids=()
command_pid=
stop_loops() {
    trap - EXIT INT TERM HUP
    [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null || true
    [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT
trap 'stop_loops; exit 143' TERM HUP

# setpriv's parent-death signal ends a loop even when this script is killed outright.
pdeath=()
setpriv --help 2>/dev/null | grep -q pdeathsig && pdeath=(setpriv --pdeathsig KILL)
for cpu in $(processors "$cores"); do
    for ((i = 0; i < loops; i++)); do
        "${pdeath[@]}" taskset -c "$cpu" sh -c 'while :; do :; done' &
        pids+=($!)
    done
done
echo "busy-cores: ${#pids[@]} busy loop(s) on processors $cores" >&2

# The command runs in the background so that a signal to this script is handled at once, not after it ends.
taskset -c "$cores" "$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit $status
