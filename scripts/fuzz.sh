#!/usr/bin/env bash
# Builds the fuzz target with clang in build-fuzz/, makes the seed corpus from the songs that the
# tests convert, fuzzes for SECONDS (default 60), then converts every input of the corpus as the
# library does and the plain way (without the cache of repeated passes, the quick path of notes and
# the guessed loop points) and compares. New inputs are kept in build-fuzz/corpus,
# findings in build-fuzz/findings/; arguments after SECONDS go to libFuzzer as they are.
#   scripts/fuzz.sh 600 -fork=2     # ten minutes with two processes
#   build-fuzz/fuzz/tobrel_fuzz build-fuzz/findings/crash-...   # replays one finding
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOBREL_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
TOBREL_SEED_DIR="$PWD/$build/seeds" "$build/tests/tobrel_tests" >/dev/null
echo "seeds: $(find "$build/seeds" -type f | wc -l) songs from the tests"

# A song may handle up to 2^28 events; written out as text, without replays, that is 10 s here and
# nearly two minutes under the sanitizers, twice per input: only a run past that is a hang.
# Inputs past 4 KiB add little but time.
"$build/fuzz/tobrel_fuzz" -max_total_time="$seconds" -timeout=300 -max_len=4096 \
  -dict=fuzz/tobrel.dict -artifact_prefix="$build/findings/" -print_final_stats=1 "$@" \
  "$build/corpus" "$build/seeds"

# The shortcuts (the cache of repeated passes, the quick path) must change no conversion, of any
# song the fuzzer kept.
compare() {
  cmp -s <("$1/fuzz/tobrel_replay" "$2") <("$1/fuzz/tobrel_replay" --plain "$2") || {
    echo "the cache of repeated passes or the quick path changes the conversion of $2" >&2
    return 1
  }
}
export -f compare
find "$build/corpus" "$build/seeds" -type f -print0 |
  xargs -0 -P "$(nproc)" -I{} bash -c 'compare "$@"' _ "$build" {}
echo "plain way: $(find "$build/corpus" "$build/seeds" -type f | wc -l) inputs convert the same without the shortcuts"
