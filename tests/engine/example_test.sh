#!/bin/bash
# SPDX-License-Identifier: MIT
# The README's engine example is the program examples/engine/ascii.cpp, to
# the letter; it includes nothing of ours but the engine's public header;
# and, built against the engine's public folder alone, it prints the
# picture it always has.
# Usage: example_test.sh SOURCE_DIR EXAMPLE_BINARY
set -u
src=$1 bin=$2
fail() { echo "example_test: $*"; exit 1; }
readme_block=$(awk '/^## Engine/ {engine = 1} engine && /^```cpp$/ {on = 1; next} on && /^```$/ {exit} on {print}' "$src/README.md")
[ -n "$readme_block" ] || fail "no cpp block under the README's Engine heading"
diff <(printf '%s\n' "$readme_block") "$src/examples/engine/ascii.cpp" >/dev/null ||
  fail "the README's example and examples/engine/ascii.cpp differ"
ours=$(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/examples/engine/ascii.cpp" | grep -v '"zorpinex/engine.h"')
[ -z "$ours" ] || fail "the example includes more than the public header: $ours"
out=$("$bin") || fail "the example exited with status $?"
diff <(printf '%s\n' "$out") "$src/tests/data/engine/ascii.txt" || fail "the example's picture changed"
echo "example_test: the README's example builds on the public header alone and prints its picture"
