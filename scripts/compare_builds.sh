#!/usr/bin/env bash
# Converts many songs with two builds of the program and fails on any difference in standard
# output, standard error or exit status, for each of six option sets. A change meant to keep the
# output is checked against the program it started from:
#   git worktree add ../ref <commit> && cmake -S ../ref -B ../ref/build && cmake --build ../ref/build
#   scripts/compare_builds.sh ../ref/build/tobrel build/tobrel build build-fuzz/corpus
# The songs: tests/corpus; the songs the tests write (TOBREL_SEED_DIR), when BUILD holds the test
# program; the benchmark songs, when BUILD holds bench/make_bench_songs; and the inputs of each
# further folder, such as a fuzz corpus. Seeds and fuzz inputs begin with a byte of options,
# which is dropped: the rest is the song. A file of a folder named *.zek is a song as it stands.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 OLD_PROGRAM NEW_PROGRAM BUILD [INPUT_FOLDER...]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
build=$(realpath "$3")
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/songs" "$work/seeds"
n=0
add() { cp "$1" "$work/songs/$2"; }
for f in "$root"/tests/corpus/*; do add "$f" "corpus-$(basename "$f")"; done
if [ -x "$build/tests/tobrel_tests" ]; then
  TOBREL_SEED_DIR="$work/seeds" "$build/tests/tobrel_tests" >/dev/null 2>&1
  for f in "$work"/seeds/*; do tail -c +2 "$f" >"$work/songs/$(basename "$f")"; done
fi
if [ -x "$build/bench/make_bench_songs" ]; then
  "$build/bench/make_bench_songs" "$work/songs" >/dev/null
fi
for dir in "$@"; do
  for f in "$dir"/*; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    case $f in
      *.zek) cp "$f" "$work/songs/input-$n.zek" ;;
      *) tail -c +2 "$f" >"$work/songs/input-$n" ;;
    esac
  done
done

# One song with every option set; prints what differs.
compare_one() {
  local song=$1 out
  out=$(mktemp -d)
  for options in "" -t -c0 -c2 -c12 -c1000; do
    # shellcheck disable=SC2086
    "$OLD" $options "$song" >"$out/old.out" 2>"$out/old.err" && echo 0 >"$out/old.status" ||
      echo $? >"$out/old.status"
    # shellcheck disable=SC2086
    "$NEW" $options "$song" >"$out/new.out" 2>"$out/new.err" && echo 0 >"$out/new.status" ||
      echo $? >"$out/new.status"
    for part in out err status; do
      cmp -s "$out/old.$part" "$out/new.$part" || echo "differs: $song $options ($part)"
    done
  done
  rm -rf "$out"
}
export -f compare_one
export OLD=$old NEW=$new
cd "$work/songs"
count=$(find . -type f | wc -l)
find . -type f -printf '%P\n' | xargs -P 6 -I{} bash -c 'compare_one "$@"' _ {} >"$work/differences"
if [ -s "$work/differences" ]; then
  cat "$work/differences"
  echo "$(wc -l <"$work/differences") of $((count * 6)) conversions differ" >&2
  exit 1
fi
echo "$count songs, $((count * 6)) conversions: the same output, diagnostics and status"
