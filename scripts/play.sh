#!/usr/bin/env bash
# Installs what is missing, builds the engine and the demo game, and plays it:
# in a window when there is a display, headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/kel build/demo "$@"
else
  echo "play: no display; running the demo headless" >&2
  exec build/kel run --headless --frames 600 "$@" build/demo
fi
