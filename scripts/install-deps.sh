#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need. Quiet and quick when
# everything is already present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev libfluidsynth-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  timgm6mb-soundfont fluid-soundfont-gm fonts-dejavu-core
  xvfb xdotool imagemagick x11-utils
  chromium xdg-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
