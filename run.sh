#!/usr/bin/env bash
# Builds the release preset and starts the monitor on the default machine:
# in a window when a display is set, as printed lines otherwise.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec "build/release/bin/QMV ORVESTA"
