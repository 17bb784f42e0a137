#!/usr/bin/env bash
# Peak resident memory and CPU of the monitor, headless, next to a bare
# sleeping loop for scale. Usage: bench/measure_monitor.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build/release}
seconds=${2:-20}
program="$build/bin/QMV ORVESTA"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -f "%M %U %S" -o "$tmp/time" "$@" >/dev/null 2>&1 || true
    read -r rss user sys < <(tail -n 1 "$tmp/time")
    printf '%-28s peak RSS %6d KiB   CPU %5.2f s   in %s s\n' "$label" "$rss" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$seconds"
}

export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run" QMV_UI=headless
measure "bare sleeping loop" sleep "$seconds"
QMV_STOP_AFTER=$((seconds * 1000)) measure "monitor headless (real)" "$program"
QMV_CLOCK=virtual QMV_STOP_AFTER=86400000 measure "monitor, 24 virtual hours" "$program"
