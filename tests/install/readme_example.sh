#!/usr/bin/env bash
# Builds the README's library example (its first `c` block) as the README says, against an install
# of BUILD in a prefix that is not the system's: through pkg-config found by PKG_CONFIG_PATH, with
# an rpath, and run without LD_LIBRARY_PATH; the rpath must be the prefix's library folder as it
# is, a plain absolute path. It must print what the program prints with -c100,
# with the same status and diagnostic, and then say what it kept in memory.
#   tests/install/readme_example.sh BUILD
# Exits with 77 when pkg-config or a C compiler is missing.
set -euo pipefail
# shellcheck source=installed.sh
source "$(dirname "$0")/installed.sh" "$1" "example check"
awk '/^```c$/ {inside = 1; next} inside && /^```/ {exit} inside {print}' "$root/README.md" \
  >"$work/to_mml.c"
[ -s "$work/to_mml.c" ] || { echo "FAIL: the README holds no c block"; exit 1; }

PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name tobrel.pc)")
export PKG_CONFIG_PATH
# shellcheck disable=SC2046  # the flags are words
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/to_mml" "$work/to_mml.c" \
  $(pkg-config --cflags --libs tobrel) -Wl,-rpath,"$(pkg-config --variable=libdir tobrel)"
runpath=$(objdump -p "$work/to_mml" | awk '$1 == "RUNPATH" { print $2 }')
[ "$runpath" = "$prefix/lib" ] || { echo "FAIL: the example's RUNPATH is '$runpath'"; exit 1; }

# A song cut off inside its header, which has no text before its fault.
head -c 3 "$root/examples/demo.zek" >"$work/broken.zek"
failed=0
for song in "$root/examples/demo.zek" "$work/broken.zek"; do
  set +e
  "$build/tobrel" -c100 "$song" >"$work/want.out" 2>"$work/want.err"
  want=$?
  env -u LD_LIBRARY_PATH "$work/to_mml" "$song" >"$work/got.out" 2>"$work/got.err"
  got=$?
  set -e
  if [ "$want" -eq 0 ]; then
    echo "$(wc -c <"$work/want.out") bytes in memory: converted" >>"$work/want.err"
  else
    echo "0 bytes in memory: malformed" >>"$work/want.err"
  fi
  if [ "$got" -ne "$want" ] || ! cmp -s "$work/want.out" "$work/got.out" ||
    ! cmp -s "$work/want.err" "$work/got.err"; then
    echo "FAIL: the README's example on $song: status $got (want $want)"
    diff "$work/want.err" "$work/got.err" || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "the README's example builds as it says and prints what the program prints"
exit "$failed"
