#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
# Safe to run again: only what is missing is installed.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # command line
  libcli11-dev
  # PNG, JPEG, deflate
  libpng-dev libjpeg62-turbo-dev zlib1g-dev
  # Ogg Vorbis decode (and encode, for test fixtures)
  libvorbis-dev libogg-dev
  # window, renderer, audio device, keyboard, mouse, game pad
  libsdl2-dev
  # glyphs, font matching, vertical forms
  libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-ipafont-gothic fonts-ipafont-mincho
  # regular expressions over Shift-JIS
  libonig-dev
  # movies
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # dialogs drawn in the game window
  libimgui-dev
  # secrets kept by the desktop's Secret Service
  libsecret-1-dev
  # tests, benchmarks, benchmark anchors, a virtual X server
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev xvfb xauth
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # text conversion of the demo's sources (iconv)
  libc-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
