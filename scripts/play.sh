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
  # No display: play the demo headless at 25 ms a tick and keep pictures of a
  # few moments, named by their time in the game (the last one in its movie).
  frames=build/demo-frames
  rm -rf "$frames"
  mkdir -p "$frames"
  dumps=()
  for ms in 500 1500 3000 5000 8500 12000 15000 20000 25000 28000 32000 39500; do
    dumps+=(--dump-frame "$((ms / 25)):$(printf '%s/%05dms.png' "$frames" "$ms")")
  done
  echo "play: no display; playing the demo headless (42 s of game time: nobody plays, so it" \
       "runs in auto mode, its choice goes to the stars, and it ends with its movie)" >&2
  build/kel run --headless --tick-ms 25 --frames 1680 --answers demo/headless-answers.txt \
    "${dumps[@]}" "$@" build/demo
  echo "play: the demo ran to its end; pictures of a few moments are in $frames:" >&2
  ls "$frames" >&2
fi
