# SPDX-License-Identifier: MIT
# What the package tests share: the tools a test needs, a scratch folder
# kept when the test fails, and the .deb built by CPack from a build folder.
# Sourced, after `set -u`; the test's arguments are the build folder.

# need TOOL...: skips the test (status 77) when one of them is missing.
need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/setup.sh test installs it)"
      exit 77
    fi
  done
}

WORK=$(mktemp -d /tmp/zx-deb-XXXXXX)
FAILED=0
# Extra clean-up a test needs on the way out, before its folder goes.
on_exit() { :; }
cleanup() {
  on_exit
  if [ "$FAILED" = 0 ] && [ -z "${ZX_KEEP:-}" ]; then rm -rf "$WORK"; else echo "files kept in $WORK"; fi
}
trap cleanup EXIT
fail() {
  FAILED=1
  echo "FAIL: $*"
  exit 1
}

# build_deb BUILD_DIR: sets DEB to the package CPack makes of that build.
build_deb() {
  cpack -G DEB -B "$WORK/pkg" --config "$1/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack could not build the package"; }
  DEB=$(ls "$WORK"/pkg/zorpinex_*.deb 2>/dev/null | head -n1)
  [ -n "$DEB" ] || fail "no .deb written"
}
