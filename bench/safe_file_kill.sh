#!/bin/sh
# Kills a small writer of a crash-safe file with -9, KILLS times, each at a random moment 20 to 400 ms after its
# start, and says how the file and its backup were found after each kill:
#   intact  whole, and holding the last save the writer had reported done (or a later one)
#   lost    whole, but older than a save already reported done
#   torn    missing, empty or cut
# With WRITERS=2 two writers save the same file at once (as two copies of the program would); the file then may
# hold either one's save, so only torn files count.
#   bench/safe_file_kill.sh [path/to/tolvek_safe_file_writer]   (KILLS=100, WRITERS=1)
set -eu
bin=${1:-build/bench/tolvek_safe_file_writer}
kills=${KILLS:-100}
writers=${WRITERS:-1}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/settings.json
form='\{"n":[0-9]+,"writer":[0-9]+,"pad":"x{200}"\}'

whole() { [ -s "$1" ] && grep -Eqx "$form" "$1"; }

# A first save, so that a kill before the writer's first save finds a file too.
printf '{"n":0,"writer":1,"pad":"%s"}' "$(printf '%200s' '' | tr ' ' x)" >"$file"

intact=0 lost=0 torn=0 backup_torn=0 leftovers=0
i=0
while [ "$i" -lt "$kills" ]; do
    i=$((i + 1))
    pids=
    w=1
    while [ "$w" -le "$writers" ]; do
        "$bin" "$file" "$w" >"$dir/acked.$w" 2>/dev/null &
        pids="$pids $!"
        w=$((w + 1))
    done
    sleep "$(awk -v seed="$$$i" 'BEGIN { srand(seed); printf "%.3f", (20 + rand() * 380) / 1000 }')"
    # shellcheck disable=SC2086
    kill -9 $pids 2>/dev/null || true
    # shellcheck disable=SC2086
    wait $pids 2>/dev/null || true
    acked=$(tail -n 1 "$dir/acked.1")
    if ! whole "$file"; then
        torn=$((torn + 1))
    elif [ "$writers" -eq 1 ] && [ -n "$acked" ] &&
        [ "$(sed 's/^{"n":\([0-9]*\),.*/\1/' "$file")" -lt "$acked" ]; then
        lost=$((lost + 1))
    else
        intact=$((intact + 1))
    fi
    if [ -e "$file.bak" ] && ! whole "$file.bak"; then
        backup_torn=$((backup_torn + 1))
    fi
    leftovers=$((leftovers + $(find "$dir" -name 'settings.json*.tmp-*' | wc -l)))
done
echo "kills=$kills writers=$writers intact=$intact lost=$lost torn=$torn backup_torn=$backup_torn"
echo "temporary files found after the kills: $leftovers (each next start removes them)"
