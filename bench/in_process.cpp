// In-process throughput through the library's public interface: each benchmark song converted
// into memory again and again, into a fresh block each time (convert), into one block kept from
// call to call (kept), and so with the pieces of the text in arrays kept too (pieces), beside a
// memcpy of the same text, the floor for writing it. All report bytes of text per second; pieces
// also the pieces and the bytes of memory that each takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_songs.h"
#include "tobrel/tobrel.h"

namespace {

using tobrel::testing::heavy_song;
using tobrel::testing::typical_song;
using tobrel::testing::wide_song;

// Converts the song once, outside any timed loop, to get the text's size for `convert` and the
// bytes to copy for `copy`. The string holds its own copy, so the library's block is released
// before returning.
std::string text_of(const std::vector<std::uint8_t>& song) {
  char* text = nullptr;
  std::size_t size = 0;
  tobrel_convert_to_memory(song.data(), song.size(), nullptr, &text, &size, nullptr);
  std::string copy(text, size);
  tobrel_free(text);
  return copy;
}

void convert(benchmark::State& state, const std::vector<std::uint8_t>& song) {
  const std::size_t bytes = text_of(song).size();
  for (auto _ : state) {
    char* text = nullptr;
    std::size_t size = 0;
    if (tobrel_convert_to_memory(song.data(), song.size(), nullptr, &text, &size, nullptr) !=
        TOBREL_OK) {
      state.SkipWithError("the song does not convert");
    }
    benchmark::DoNotOptimize(text);
    // Freed in every iteration, or each pass would leave a whole text allocated; the release is
    // therefore part of the measured time.
    tobrel_free(text);
  }
  // Counts text written, not song bytes read, so the rate compares directly with that of `copy`.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void kept(benchmark::State& state, const std::vector<std::uint8_t>& song) {
  const std::size_t bytes = text_of(song).size();
  tobrel_text text{};
  text.size = sizeof text;
  for (auto _ : state) {
    if (tobrel_convert_into(song.data(), song.size(), nullptr, &text, nullptr) != TOBREL_OK) {
      state.SkipWithError("the song does not convert");
    }
    benchmark::DoNotOptimize(text.data);
  }
  tobrel_free(text.data);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void pieces(benchmark::State& state, const std::vector<std::uint8_t>& song) {
  const std::size_t bytes = text_of(song).size();
  tobrel_pieces told{};
  told.size = sizeof told;
  tobrel_text text{};
  text.size = sizeof text;
  text.pieces = &told;
  for (auto _ : state) {
    if (tobrel_convert_into(song.data(), song.size(), nullptr, &text, nullptr) != TOBREL_OK) {
      state.SkipWithError("the song does not convert");
    }
    benchmark::DoNotOptimize(told.kind);
  }
  state.counters["pieces"] = static_cast<double>(told.count);
  state.counters["bytes_per_piece"] =
      static_cast<double>(told.capacity * (sizeof *told.start + sizeof *told.offset + 1)) /
      static_cast<double>(told.count);
  tobrel_free(text.data);
  tobrel_free(reinterpret_cast<char*>(told.start));
  tobrel_free(reinterpret_cast<char*>(told.offset));
  tobrel_free(reinterpret_cast<char*>(told.kind));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void copy(benchmark::State& state, const std::vector<std::uint8_t>& song) {
  const std::string text = text_of(song);
  // Allocated and zero-filled once before the loop, so the timed part is the memcpy alone.
  std::vector<char> into(text.size());
  for (auto _ : state) {
    std::memcpy(into.data(), text.data(), text.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Built during static initialization, before any benchmark runs, and shared by each convert and
// copy pair.
const std::vector<std::uint8_t> TYPICAL = typical_song();
const std::vector<std::uint8_t> HEAVY = heavy_song();
const std::vector<std::uint8_t> WIDE = wide_song();

BENCHMARK_CAPTURE(convert, typical, TYPICAL);
BENCHMARK_CAPTURE(kept, typical, TYPICAL);
BENCHMARK_CAPTURE(pieces, typical, TYPICAL);
BENCHMARK_CAPTURE(copy, typical, TYPICAL);
BENCHMARK_CAPTURE(convert, heavy, HEAVY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kept, heavy, HEAVY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pieces, heavy, HEAVY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, heavy, HEAVY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, wide, WIDE);
BENCHMARK_CAPTURE(kept, wide, WIDE);
BENCHMARK_CAPTURE(pieces, wide, WIDE);
BENCHMARK_CAPTURE(copy, wide, WIDE);

}  // namespace

BENCHMARK_MAIN();
