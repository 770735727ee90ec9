#!/usr/bin/env bash
# Builds the C consumer of examples/consumer with tobrel built in the consumer's own tree, the two
# ways such projects take a library: add_subdirectory of the source tree, and FetchContent from a
# local clone of its repository (at the commit checked out). Each must give tobrel::tobrel and
# tobrel::tobrel_static, build none of tobrel's tests, leave the consumer's build type as it was,
# and print what the program prints, on both streams, with the same status, for the demo song and
# a malformed one. (tests/install/check_install.sh builds it through find_package.)
#   tests/install/vendored.sh BUILD
# Exits with 77 when a C compiler is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "$1")
command -v cc >/dev/null || { echo "no C compiler: the vendored builds skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=compare.sh
source "$(dirname "$0")/compare.sh"
head -c 3 "$root/examples/demo.zek" >"$work/broken.zek"

check_way() { # NAME CMAKE_OPTIONS...
  local way=$1 consumer
  shift
  if ! cmake -S "$root/examples/consumer" -B "$work/$way" "$@" >"$work/$way.log" 2>&1 ||
    ! cmake --build "$work/$way" -j4 >>"$work/$way.log" 2>&1; then
    tail -n 30 "$work/$way.log"
    fail "the consumer does not build with $way"
    return
  fi
  grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$work/$way/CMakeCache.txt" ||
    fail "$way: tobrel set the consumer's build type"
  ! grep -rqs --include=CTestTestfile.cmake add_test "$work/$way" ||
    fail "$way: tobrel's tests are in the consumer's build"
  for consumer in consumer consumer_static; do
    for song in "$root/examples/demo.zek" "$work/broken.zek"; do
      set +e
      "$build/tobrel" "$song" >"$work/want.out" 2>"$work/want.err"
      want_status=$?
      set -e
      expect_program_output "$way: $consumer $song" "$work/$way/$consumer" "$song"
    done
  done
  echo "$way: consumer and consumer_static print what the program prints"
}

check_way add_subdirectory -DTOBREL_SOURCE_DIR="$root"
if commit=$(git -C "$root" rev-parse --verify -q HEAD); then
  git clone -q --no-checkout "$root" "$work/clone"
  check_way FetchContent -DTOBREL_GIT="$work/clone" -DTOBREL_GIT_TAG="$commit"
else
  echo "$root is not a git repository: FetchContent from a clone not tried"
fi
exit "$failed"
