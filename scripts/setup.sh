#!/bin/sh
# Installs what the build, the program and the tests need, from Debian
# packages; or only the packages named as arguments. Quick and silent when
# everything is already there.
set -e
PACKAGES="${*:-g++ cmake make pkg-config libsdl2-dev libgtest-dev libbenchmark-dev \
libpng-dev zlib1g-dev libgif-dev console-data xvfb xauth xdotool imagemagick clang libclang-rt-14-dev \
libx11-dev libxss-dev libxfixes-dev x11-utils openbox pulseaudio pulseaudio-utils \
desktop-file-utils man-db dpkg-dev file python3-numpy unzip \
slurm-wlm munge \
emscripten nodejs chromium libjs-leaflet}"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
