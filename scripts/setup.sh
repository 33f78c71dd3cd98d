#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages a task needs, those that are missing only;
# quick and silent when everything is there.
#
#   scripts/setup.sh run    build and run the program: compiler, CMake,
#                           SDL2, libpng, zlib, ISA-L, the PC fonts
#   scripts/setup.sh test   all of it: the build, the tests, the package's
#                           review, the cluster, the web page and its browser
#                           (also what no argument installs)
#   scripts/setup.sh web    the web page: emscripten, node, the fonts, Leaflet
#   scripts/setup.sh PACKAGE...   the packages named
set -e
RUN="g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev libisal-dev libx11-dev libxss-dev libcpp-httplib-dev console-data"
WEB="emscripten nodejs cmake make console-data libjs-leaflet"
TEST="$RUN libgtest-dev libbenchmark-dev libgif-dev xvfb xauth xdotool imagemagick clang libclang-rt-14-dev \
libxfixes-dev x11-utils openbox pulseaudio pulseaudio-utils \
desktop-file-utils man-db dpkg-dev file python3-numpy unzip wrk \
slurm-wlm munge \
emscripten nodejs chromium libjs-leaflet"
# The package's review: lintian, hardening-check (devscripts), appstreamcli.
# devscripts recommends some two hundred packages the tests do not use.
REVIEW="lintian devscripts appstream"

# missing PACKAGE...: those of them that are not installed.
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
  done
}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
UPDATED=0
# install_missing [--no-install-recommends] PACKAGE...: installs the missing ones.
install_missing() {
  opts=""
  if [ "$1" = "--no-install-recommends" ]; then opts=$1; shift; fi
  # shellcheck disable=SC2046
  set -- $(missing "$@")
  [ "$#" -gt 0 ] || return 0
  echo "setup: installing $*"
  [ "$UPDATED" = 1 ] || $SUDO apt-get update -qq
  UPDATED=1
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $opts "$@"
}

# The program's own sets go without what their packages recommend: a first
# run installs only what running needs.
case "${1:-test}" in
  run) install_missing --no-install-recommends $RUN ;;
  web) install_missing --no-install-recommends $WEB ;;
  test)
    install_missing $TEST
    install_missing --no-install-recommends $REVIEW
    ;;
  *) install_missing "$@" ;;
esac
