#!/usr/bin/env bash
# Builds the test preset (sanitizers, warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
jobs=$(nproc)

cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
# GUI tests need a display; give them a virtual one.
xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset test -j "$jobs"

# Short fuzzing runs: every target gets a few seconds on its seed corpus.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
scripts/run-fuzzers.sh build/fuzz 10
