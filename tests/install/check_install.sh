#!/usr/bin/env bash
# Installs the project from BUILD into a fresh prefix, builds the C consumer of examples/consumer
# against it twice, once through the CMake package and once through pkg-config, and checks that
# both print what the program prints, on both streams, with the same status: for the demo song
# and for a malformed one.
#   tests/install/check_install.sh BUILD
# Exits with 77 when pkg-config or a C compiler is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
command -v pkg-config >/dev/null || { echo "pkg-config not found: install check skipped"; exit 77; }
command -v cc >/dev/null || { echo "no C compiler: install check skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libtobrel.so' | head -n 1)")

cmake -S "$root/examples/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
# shellcheck disable=SC2046  # the flags are words
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/pkg-config-consumer" \
  "$root/examples/consumer/consumer.c" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs tobrel)

# A song cut off inside its header.
head -c 3 "$root/examples/demo.zek" >"$work/broken.zek"

failed=0
for song in "$root/examples/demo.zek" "$work/broken.zek"; do
  set +e
  "$build/tobrel" "$song" >"$work/want.out" 2>"$work/want.err"
  want=$?
  for consumer in "$work/cmake/consumer" "$work/pkg-config-consumer"; do
    LD_LIBRARY_PATH="$libdir" "$consumer" "$song" >"$work/got.out" 2>"$work/got.err"
    got=$?
    if [ "$got" -ne "$want" ] || ! cmp -s "$work/want.out" "$work/got.out" ||
      ! cmp -s "$work/want.err" "$work/got.err"; then
      echo "FAIL: $consumer $song: status $got (want $want)"
      diff "$work/want.err" "$work/got.err" || true
      failed=1
    fi
  done
  set -e
done
[ "$failed" -eq 0 ] && echo "the consumer, built both ways, prints what the program prints"
exit "$failed"
