#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/, makes the seed corpus from the songs that the
# tests convert and the worst songs of bench/worst/, and fuzzes each target for SECONDS (default
# 60): tobrel_fuzz, which checks the converter's text, and tobrel_fuzz_api, which checks the
# promises of tobrel.h. Then it converts
# every input of the first corpus as the library does and the plain way (without the cache of
# repeated passes and the guessed loop points) and compares the texts and their pieces, keeps the
# inputs that take the most time per byte in build-fuzz/slowest/ (for bench/cache_worth). A run of
# less than ten minutes, such as CI's, is seeded with the quick seeds only (build-fuzz/quick/):
# the mutants of a slow seed are slow too, and under the sanitizers a few of them would take most
# of a short run; longer runs take every seed. Each target's runs per second are printed.
# New inputs are kept in build-fuzz/corpus and build-fuzz/corpus-api, findings in
# build-fuzz/findings/; arguments after SECONDS go to libFuzzer as they are.
#   scripts/fuzz.sh 600 -fork=2     # ten minutes per target with two processes
#   build-fuzz/fuzz/tobrel_fuzz build-fuzz/findings/crash-...   # replays one finding
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOBREL_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/corpus-api" "$build/findings"
TOBREL_SEED_DIR="$PWD/$build/seeds" "$build/tests/tobrel_tests" >/dev/null
echo "seeds: $(find "$build/seeds" -type f | wc -l) songs from the tests, $(find bench/worst -type f | wc -l) from bench/worst"

# A quick seed converts in less than 10 ms as the library does, without the sanitizers.
long_run=600
quick_ns=10000000
seed_dirs=("$build/seeds" bench/worst)
if [ "$seconds" -lt "$long_run" ]; then
  rm -rf "$build/quick"
  mkdir -p "$build/quick"
  find "$build/seeds" bench/worst -type f -print0 |
    xargs -0 -n 32 -P "$(nproc)" "$build/fuzz/tobrel_replay" --time |
    while read -r per_byte input; do
      if [ $((per_byte * $(stat -c %s "$input"))) -lt "$quick_ns" ]; then
        cp "$input" "$build/quick/$(basename "$(dirname "$input")")-$(basename "$input")"
      fi
    done
  seed_dirs=("$build/quick")
  echo "quick seeds for a short run: $(find "$build/quick" -type f | wc -l)"
fi

# A song may handle up to 2^28 events; written out as text, without replays, that is 10 s here and
# nearly two minutes under the sanitizers, twice per input: only a run past that is a hang.
# Inputs past 4 KiB add little but time.
for target in tobrel_fuzz tobrel_fuzz_api; do
  corpus=$build/corpus
  [ "$target" = tobrel_fuzz ] || corpus=$build/corpus-api
  echo "+ $target for $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=300 -max_len=4096 \
    -dict=fuzz/tobrel.dict -artifact_prefix="$build/findings/" -print_final_stats=1 "$@" \
    "$corpus" "${seed_dirs[@]}" 2>&1 | tee "$build/$target.log"
  awk -v target="$target" '/^stat::number_of_executed_units:/ {runs = $2}
    /^stat::average_exec_per_sec:/ {rate = $2}
    END {print target ": " runs " runs, " rate " runs per second"}' "$build/$target.log"
done

# The shortcuts (the cache of repeated passes, the guessed loop points) must change no conversion
# of any song the fuzzer kept, nor the pieces of its text.
compare() {
  cmp -s <("$1/fuzz/tobrel_replay" "$2") <("$1/fuzz/tobrel_replay" --plain "$2") || {
    echo "the cache of repeated passes or the loop-point guess changes the conversion of $2" >&2
    return 1
  }
}
export -f compare
find "$build/corpus" "$build/corpus-api" "$build/seeds" bench/worst -type f -print0 |
  xargs -0 -P "$(nproc)" -I{} bash -c 'compare "$@"' _ "$build" {}
echo "plain way: $(find "$build/corpus" "$build/corpus-api" "$build/seeds" bench/worst -type f | wc -l) inputs convert the same without the shortcuts"

# The inputs that take the longest per byte, converted as the library does: the worst songs the
# fuzzer found, for bench/cache_worth.
rm -rf "$build/slowest"
mkdir -p "$build/slowest"
find "$build/corpus" "$build/corpus-api" -type f -print0 |
  xargs -0 -n 64 -P 4 "$build/fuzz/tobrel_replay" --time | sort -rn | sed -n 1,8p |
  while read -r _ input; do cp "$input" "$build/slowest/"; done
echo "slowest: $(find "$build/slowest" -type f | wc -l) inputs in $build/slowest"
