#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and its tools need, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libglew-dev libgl-dev libgl1-mesa-dri libopenal-dev libfreetype-dev libstb-dev libspeexdsp-dev
  nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick vorbis-tools fonts-dejavu-core python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
