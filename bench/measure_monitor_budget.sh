#!/usr/bin/env bash
# The monitor's budgets, measured side by side in one run:
#   - a virtual week of monitoring, headless, all monitors on: CPU time;
#   - peak resident memory, headless, against a plain C++ sleeping loop;
#   - peak resident memory under FLTK (Xvfb) against a bare FLTK window of the
#     same size with a tab widget and a timer;
#   - idle CPU on the real clock (Detect Time 1500 ms).
# Usage: bench/measure_monitor_budget.sh [BUILD_DIR] [SECONDS]
# BUILD_DIR is a release build with FLTK (default build/release).
set -euo pipefail
build=${1:-build/release}
seconds=${2:-60}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program in a folder of its own: its data log lands beside it.
mkdir -p "$tmp/bin"
cp -r "$build/bin/." "$tmp/bin/"
rm -f "$tmp/bin"/*.csv
program="$tmp/bin/QMV ORVESTA"

cat >"$tmp/sleeping_loop.cpp" <<'CPP'
#include <chrono>
#include <cstdlib>
#include <thread>
int main(int, char** argv) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}
CPP
cat >"$tmp/bare_window.cpp" <<'CPP'
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Tabs.H>
#include <cstdlib>
static void tick(void*) { Fl::repeat_timeout(1.5, tick); }
static void stop(void*) { std::exit(0); }
int main(int, char** argv) {
    Fl_Double_Window window(305, 385, "bare");
    Fl_Tabs tabs(4, 4, 297, 352);
    Fl_Group one(4, 24, 297, 332, "Monitor");
    one.end();
    Fl_Group two(4, 24, 297, 332, "RAID");
    two.end();
    tabs.end();
    window.end();
    window.show();
    Fl::add_timeout(1.5, tick);
    Fl::add_timeout(std::atof(argv[1]), stop);
    return Fl::run();
}
CPP
c++ -O2 -o "$tmp/plain_loop" "$tmp/sleeping_loop.cpp"
# For scale: the same loop once it has written a line through the C++
# streams (the standard library's locale set-up, which the monitor has too).
cat >"$tmp/streams_loop.cpp" <<'CPP'
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
int main(int, char** argv) {
    std::cout << "line " << 1.5 << std::endl;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}
CPP
c++ -O2 -o "$tmp/streams_loop" "$tmp/streams_loop.cpp"
c++ -O2 -o "$tmp/bare_window" "$tmp/bare_window.cpp" $(fltk-config --cxxflags --ldflags)

result() {  # label, limit text, ok
    printf '%-58s %s\n' "$1" "$([ "$3" = 1 ] && echo "ok ($2)" || echo "OVER ($2)")"
}
measure() {  # output file, command...
    local out=$1
    shift
    /usr/bin/time -f "%M %U %S %e" -o "$out" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$out"
}

export APPDATA="$tmp/appdata" XDG_RUNTIME_DIR="$tmp/run"
# The simulated board on every machine, whatever sensors this one has: the
# figures compare across machines.
export QMV_SYSFS_ROOT="$tmp/no-sensors"
mkdir -p "$XDG_RUNTIME_DIR" "$QMV_SYSFS_ROOT"

# 1. A virtual week, headless: 403,200 cycles and their lines. Before the
#    loop held its lines and looked outside only every few milliseconds, the
#    week took 5.5 s (3.8 s user, 1.7 s system).
read -r _ user sys _ < <(QMV_UI=headless QMV_CLOCK=virtual QMV_STOP_AFTER=604800000 measure "$tmp/t1" "$program")
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
result "a virtual week headless: CPU ${cpu} s (${user} user, ${sys} system; was 5.5 s)" "at most 2 s" \
    "$(awk -v c="$cpu" 'BEGIN { print (c <= 2) }')"

# 2. Headless memory against a plain sleeping loop (no library beyond the
#    C++ runtime), side by side for the same time.
read -r plain _ < <(measure "$tmp/t2" "$tmp/plain_loop" "$seconds")
read -r mon _ < <(QMV_UI=headless QMV_STOP_AFTER=$((seconds * 1000)) measure "$tmp/t3" "$program")
read -r streams _ < <(measure "$tmp/t2" "$tmp/streams_loop" 2)
echo "for scale: the loop after one line through the C++ streams: ${streams} KiB"
result "headless peak RSS ${mon} KiB vs plain sleeping loop ${plain} KiB" "at most 1.5x" "$(awk -v m="$mon" -v p="$plain" 'BEGIN { print (m <= 1.5 * p) }')"

# 3. and 4. Under FLTK on Xvfb: memory against a bare window, and idle CPU.
cat >"$tmp/fltk.sh" <<SH
set -e
/usr/bin/time -f "%M %U %S %e" -o "$tmp/t4" "$tmp/bare_window" "$seconds" >/dev/null 2>&1 || true
QMV_UI=fltk QMV_STOP_AFTER=$((seconds * 1000)) /usr/bin/time -f "%M %U %S %e" -o "$tmp/t5" "$program" >/dev/null 2>&1 || true
# Idle CPU after start-up: the process's CPU ticks over the measured seconds.
QMV_UI=fltk "$program" >/dev/null 2>&1 &
pid=\$!
sleep 5
before=\$(awk '{ print \$14 + \$15 }' /proc/\$pid/stat)
sleep "$seconds"
after=\$(awk '{ print \$14 + \$15 }' /proc/\$pid/stat)
kill -TERM \$pid
wait \$pid || true
echo "\$before \$after" >"$tmp/t6"
SH
xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/fltk.sh"
read -r bareWin _ < <(tail -n 1 "$tmp/t4")
read -r monWin _ < <(tail -n 1 "$tmp/t5")
result "FLTK peak RSS ${monWin} KiB vs bare window ${bareWin} KiB" "at most 1.5x" "$(awk -v m="$monWin" -v b="$bareWin" 'BEGIN { print (m <= 1.5 * b) }')"
read -r before after < "$tmp/t6"
idle=$(awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * (b - a) / hz / s }')
result "idle CPU under FLTK, real clock: ${idle} % of a core" "at most 0.2 %" "$(awk -v i="$idle" 'BEGIN { print (i <= 0.2) }')"
