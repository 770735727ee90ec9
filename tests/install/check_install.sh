#!/usr/bin/env bash
# Installs the project from BUILD into a fresh prefix, named only at install time, and builds the
# C consumer of examples/consumer against it five ways: through the CMake package with the shared
# and with the static library (a C-only project), and through pkg-config: plainly (shared), with
# --static from a copy of the prefix that holds the static library only, and from tobrel-static,
# the static library beside the shared one. pkg-config must give the prefix's plain absolute
# paths, and the licence must stand in the documentation folder. Each build must print what the
# program prints, on both streams, with the same status, for the demo song and a malformed one;
# and, with a cap on the text, exactly the cap's first bytes of the program's text and the
# status's words; and, with too little memory for the song, nothing but the reason. The static
# builds must not need the shared library, and run with none on their path.
#   tests/install/check_install.sh BUILD
# Exits with 77 when pkg-config or a C compiler is missing.
set -euo pipefail
# shellcheck source=installed.sh
source "$(dirname "$0")/installed.sh" "$1" "install check"
libdir=$(dirname "$(find "$prefix" -name 'libtobrel.so' | head -n 1)")
static_prefix=$work/static-prefix
cp -R "$prefix" "$static_prefix"
rm "${libdir/#$prefix/$static_prefix}"/libtobrel.so*

cmake -S "$root/examples/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
build_with_pkg_config() { # OUTPUT PKG_CONFIG_PATH PKG_CONFIG_OPTIONS...
  local output=$1 path=$2
  shift 2
  # shellcheck disable=SC2046  # the flags are words
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$output" "$root/examples/consumer/consumer.c" \
    $(PKG_CONFIG_PATH="$path" pkg-config "$@" --cflags --libs tobrel)
}
build_with_pkg_config "$work/pkg-config-consumer" "$libdir/pkgconfig"
# The copy's tobrel.pc names the first prefix: pkg-config is told where the copy is.
build_with_pkg_config "$work/pkg-config-static-consumer" \
  "${libdir/#$prefix/$static_prefix}/pkgconfig" --static --define-variable=prefix="$static_prefix"
# shellcheck disable=SC2046  # the flags are words
cc -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$work/pkg-config-static-module-consumer" \
  "$root/examples/consumer/consumer.c" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --static --cflags --libs tobrel-static)
shared_consumers=("$work/cmake/consumer" "$work/pkg-config-consumer")
static_consumers=("$work/cmake/consumer_static" "$work/pkg-config-static-consumer"
  "$work/pkg-config-static-module-consumer")

# shellcheck source=compare.sh
source "$(dirname "$0")/compare.sh"
# The paths of the prefix as they are: no "..", no "//".
flags() {
  local out
  out=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config "$@")
  echo "${out% }"
}
[ "$(flags --cflags --libs tobrel)" = "-I$prefix/include -L$libdir -ltobrel" ] ||
  fail "pkg-config --cflags --libs tobrel gives: $(flags --cflags --libs tobrel)"
[ "$(flags --variable=libdir tobrel)" = "$libdir" ] ||
  fail "pkg-config --variable=libdir tobrel gives: $(flags --variable=libdir tobrel)"
[ "$(flags --static --libs tobrel-static)" = "$libdir/libtobrel.a -lstdc++ -lm" ] ||
  fail "pkg-config --static --libs tobrel-static gives: $(flags --static --libs tobrel-static)"
cmp -s "$root/LICENSE" "$prefix/share/doc/tobrel/LICENSE" ||
  fail "the licence is not in $prefix/share/doc/tobrel"
for consumer in "${static_consumers[@]}"; do
  if objdump -p "$consumer" | grep -q 'NEEDED.*libtobrel' || ldd "$consumer" | grep -q libtobrel
  then
    fail "$consumer needs the shared library"
  fi
done

# A song cut off inside its header.
head -c 3 "$root/examples/demo.zek" >"$work/broken.zek"
demo=$root/examples/demo.zek
demo_size=$("$build/tobrel" "$demo" | wc -c)
cap=100

# Runs every consumer on ARGS and compares with want.out, want.err and want_status.
compare_all() {
  local consumer
  for consumer in "${shared_consumers[@]}" "${static_consumers[@]}"; do
    # Only the shared ones are shown where the shared library is.
    local path=$libdir
    [[ " ${static_consumers[*]} " == *" $consumer "* ]] && path=/nowhere
    expect_program_output "$consumer $*" env LD_LIBRARY_PATH="$path" "$consumer" "$@"
  done
}

for song in "$demo" "$work/broken.zek"; do
  set +e
  "$build/tobrel" "$song" >"$work/want.out" 2>"$work/want.err"
  want_status=$?
  set -e
  compare_all "$song"
done
# A cap of exactly the text's size leaves it whole.
"$build/tobrel" "$demo" >"$work/want.out"
: >"$work/want.err"
want_status=0
compare_all "$demo" "$demo_size"
# A smaller cap cuts it.
"$build/tobrel" "$demo" | head -c "$cap" >"$work/want.out"
echo "$demo: text limit reached" >"$work/want.err"
want_status=1
compare_all "$demo" "$cap"

# A song larger than the memory the consumer may take: it says so and converts nothing.
truncate -s 256M "$work/large.zek"
: >"$work/want.out"
echo "$work/large.zek: Cannot allocate memory" >"$work/want.err"
want_status=1
(ulimit -v 131072 && compare_all "$work/large.zek" && [ "$failed" -eq 0 ]) || failed=1

[ "$failed" -eq 0 ] &&
  echo "the consumer, built five ways, prints what the program prints, and cuts the text at its cap"
exit "$failed"
