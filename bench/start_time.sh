#!/usr/bin/env bash
# Start time as a new user sees it: the median time from starting `tolvek` to the first picture it draws in its window
# (the splash's own paint; a window that is mapped but not yet drawn shows the user nothing), next to a plain
# Qt window and the same window linked with libmpv, all built by this script and measured in one run, interleaved, on
# a private Xvfb. Every run starts with an empty home folder (a new user) after one unmeasured run of each (warm
# caches). Target: tolvek at most 1.4 x the plain window.
#
#   bench/start_time.sh [runs]      runs of each program, 15 when not given; BUILD_DIR as for scripts/build.sh
#
# Without Xvfb (or without the xcb headers the watcher needs) it says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${1:-15}

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "start benchmark skipped: Xvfb is not installed"
    exit 0
fi
bash scripts/build.sh --target tolvek App tolvek_plain_window tolvek_plain_window_mpv
if ! bash scripts/build.sh --target tolvek_start_timer >/dev/null 2>&1; then
    echo "start benchmark skipped: the window watcher needs the xcb headers (libxcb1-dev)"
    exit 0
fi

timer=$BUILD_DIR/bench/start/tolvek_start_timer
declare -A program=(
    [plain]=$BUILD_DIR/bench/start/tolvek_plain_window
    [plain_mpv]=$BUILD_DIR/bench/start/tolvek_plain_window_mpv
    [tolvek]=$BUILD_DIR/bin/tolvek
)
order=(plain plain_mpv tolvek)

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "start benchmark skipped: Xvfb did not start"
    exit 0
fi
display=":$(tr -d '\n' <"$work/display")"

# One run with a fresh home: no settings, no key ring (a session bus that does not exist answers at once).
measure() {
    rm -rf "$work/home" && mkdir -p "$work/home/run" && chmod 700 "$work/home/run"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/run" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" "$timer" --first-frame "$1" 2>"$work/stderr" |
        head -n 1 | tee "$work/last"
    # tolvek notes its steps against the watcher's start; each run's steps and its first frame are kept.
    if grep -q '^start-stamp ' "$work/stderr"; then
        { grep '^start-stamp ' "$work/stderr"; echo "start-stamp frame $(cat "$work/last")"; } >>"$work/stamps"
    fi
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else if (NR) printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for name in "${order[@]}"; do
    measure "${program[$name]}" >/dev/null
done
rm -f "$work/stamps"
for run in $(seq "$RUNS"); do
    for name in "${order[@]}"; do
        measure "${program[$name]}" >>"$work/$name.ms"
    done
    printf '\rrun %d of %d' "$run" "$RUNS" >&2
done
echo >&2

plain=$(median <"$work/plain.ms")
plain_mpv=$(median <"$work/plain_mpv.ms")
tolvek=$(median <"$work/tolvek.ms")
trailer=$([ -e "$BUILD_DIR/bin/libtolvek_trailer_web.so" ] && echo "with" || echo "without")
echo "From start to the first frame drawn in the window, median of $RUNS runs each ($trailer the trailer web module):"
printf '  %-28s %8.1f ms\n' "plain Qt window" "$plain" "plain Qt window with libmpv" "$plain_mpv" "tolvek" "$tolvek"
awk -v t="$tolvek" -v p="$plain" 'BEGIN { r = t / p; printf "  tolvek / plain window: %.2f (target at most 1.40: %s)\n", r, r <= 1.4 ? "met" : "missed" }'

# Where tolvek's time goes: the median of each step's end over the runs, in the order of these medians, and what the
# step took (the difference to the one before). "main" is what the loader, relocations and static initialisers take
# before main() runs; the application shows its window in the theme's background as it starts and builds its first
# screen after the steps that must precede it, so the first picture may come before or after those steps. The watcher
# ends the program at its first picture: a step after it shows only from the runs in which it came before.
if [ -s "$work/stamps" ]; then
    echo "Where tolvek's start goes (median over the runs, ms after the start):"
    for phase in main application library window fonts started settings profiles interface frame; do
        at=$(awk -v p="$phase" '$2 == p { print $3 }' "$work/stamps" | median)
        [ -n "$at" ] || continue
        case $phase in
        main) what="loader, relocations, static initialisers" ;;
        application) what="QApplication and the display connection" ;;
        library) what="loading the application library" ;;
        window) what="main window and channels" ;;
        fonts) what="waiting for the font configuration" ;;
        started) what="the application's start: its window shown in the theme's background" ;;
        settings) what="the settings read" ;;
        profiles) what="the profiles read" ;;
        interface) what="the first screen built, after the remaining steps before it" ;;
        frame) what="the first picture in the window" ;;
        esac
        printf '%s %s %s\n' "$at" "$phase" "$what"
    done | sort -n -k1,1 | awk '{ at = $1; phase = $2; $1 = ""; $2 = ""; sub(/^  /, "")
        printf "  %-13s %8.1f  (+%6.1f)  %s\n", phase, at, at - previous, $0; previous = at }'
fi
