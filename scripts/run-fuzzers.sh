#!/usr/bin/env bash
# Runs each libFuzzer target in BUILD_DIR/fuzz for SECONDS on its seed corpus
# and prints how many inputs a second each one ran: per second of the run
# and per second of processor time (the fair figure on a shared machine).
# The readers of whole files get inputs up to a megabyte, so that a cost that
# grows faster than the input shows as a slow unit or a time-out.
set -euo pipefail
build=${1:?build folder}
seconds=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
failed=0
TIMEFORMAT='%U %S'
for target in "$build"/bin/fuzz_*; do
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$corpus/"
    options=()
    case $name in
    fuzz_ini_reader | fuzz_machine_description | fuzz_settings_file)
        options=(-max_len=1048576 -timeout=10) ;;
    esac
    echo "fuzzing $name for ${seconds}s"
    if ! { time "$target" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$corpus" \
        2>"$corpus.log"; } 2>"$corpus.time"; then
        # A finding: shown, and the run goes on so that every target is listed.
        tail -n 40 "$corpus.log" >&2
        failed=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$corpus.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$corpus.log")
    read -r user system <"$corpus.time"
    cpu=$(awk -v r="${runs:-0}" -v u="$user" -v s="$system" \
        'BEGIN { t = u + s; printf "%d", (t > 0 ? r / t : 0) }')
    echo "  $name: ${runs:-?} inputs, ${rate:-?} inputs/s, $cpu inputs per processor second"
    rm -rf "$corpus" "$corpus.log" "$corpus.time"
done
exit $failed
