#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Morvel need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libassimp-dev libcgal-dev libboost-dev libgmp-dev libmpfr-dev libmeshoptimizer-dev
  libdevil-dev freeglut3-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libgtest-dev clang libclang-rt-14-dev libcgal-demo
  xvfb xauth xdotool x11-utils imagemagick
  desktop-file-utils lintian man-db groff-base dpkg-dev binutils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
