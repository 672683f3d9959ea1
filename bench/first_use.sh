#!/bin/sh
# First use in fresh processes: generates each input once, then parses it RUNS times, each time in a new
# process, and prints every run and the median of the times. "live-qt" reads the same file as "live" the
# plain way (Qt's JSON document into records of QStrings); when both ran, the last line compares them.
# "vod-screen" and "live-screen" go on from the parse to the first screenful of the film grid and of the live list
# (tolvek_first_screen, beside tolvek_first_use); their first_ms counts from the reply's arrival to the painted
# screenful.
#   bench/first_use.sh [path/to/tolvek_first_use]
#   (RUNS=5, SIZES="100000 1000000", KINDS="live live-qt live-pretty vod series m3u vod-screen live-screen")
set -eu
bin=${1:-build/bench/tolvek_first_use}
screen_bin=$(dirname "$bin")/tolvek_first_screen
runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for kind in ${KINDS:-live live-qt live-pretty vod series m3u vod-screen live-screen}; do
    for count in ${SIZES:-100000 1000000}; do
        "$bin" generate "${kind%-screen}" "$count" "$dir/input"
        i=0
        while [ "$i" -lt "$runs" ]; do
            case "$kind" in
            *-screen) QT_QPA_PLATFORM=offscreen "$screen_bin" "${kind%-screen}" "$dir/input" ;;
            *) "$bin" parse "$kind" "$dir/input" ;;
            esac
            i=$((i + 1))
        done | tee "$dir/runs"
        sed -n 's/.*first_ms=\([0-9.]*\).*/\1/p' "$dir/runs" | sort -n |
            awk -v kind="$kind" -v count="$count" '{ t[NR] = $1 } END { printf "%s %s: median first_ms=%s\n", kind, count, t[int((NR + 1) / 2)] }' |
            tee -a "$dir/medians"
    done
done
# "live N: ..." against "live-qt N: ...", for each size that both have.
awk '{ sub(":", "", $2); split($4, v, "="); m[$1 " " $2] = v[2]; n[$2] = 1 }
     END { for (c in n) if (("live " c) in m && ("live-qt " c) in m && m["live " c] > 0)
               printf "live %s: first use %.1fx faster than plain Qt JSON\n", c, m["live-qt " c] / m["live " c] }' \
    "$dir/medians"
