// The table of the cache of repeated passes: however a song's keys fall, a lookup reads a few
// slots at most, so that keys aimed at one place cost no more than any others; the passes they
// push out are walked again, and the text stays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "aimed_passes.h"
#include "core/converter.h"
#include "document/convert_song.h"

namespace tobrel {
namespace {

using namespace testing;

struct Timed {
  double seconds;
  std::size_t remembered;  // the passes the cache held at the end
};

std::string text(const std::vector<std::uint8_t>& song, bool replay) {
  std::string out;
  Converter c = make_converter({DEFAULT_COLUMNS, false}, song,
                               {[](void* context, const char* bytes, std::size_t size) {
                                  static_cast<std::string*>(context)->append(bytes, size);
                                  return 0;
                                },
                                &out},
                               {.replay_passes = replay, .guess_loop_points = true});
  EXPECT_EQ(convert_song(c), Status::ok);
  return out;
}

// The best of three conversions: the machine's other work only ever adds time.
Timed best_of_three(const std::vector<std::uint8_t>& song, bool replay) {
  Timed best{1e9, 0};
  for (int run = 0; run < 3; ++run) {
    Converter c = make_converter({DEFAULT_COLUMNS, false}, song,
                                 {[](void*, const char*, std::size_t) { return 0; }, nullptr},
                                 {.replay_passes = replay, .guess_loop_points = true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(convert_song(c), Status::ok);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = {std::min(best.seconds, took.count()), pass_cache_size(c.stream.passes)};
  }
  return best;
}

// A full cache, thousands of its keys aimed at the place where one missing pass is looked up,
// and that pass looked up again and again: with the cache the song may take no more than half as
// long again as without it.
TEST(PassCache, KeysAimedAtOnePlaceDoNotSlowTheLookups) {
  constexpr std::size_t AIMED = 3000;
  constexpr std::size_t ROUNDS = 20;
  const std::vector<std::uint8_t> song = aimed_passes_song(AIMED, ROUNDS);
  ASSERT_LE(song.size(), std::size_t{1} << 16);
  const Timed with = best_of_three(song, true);
  const Timed without = best_of_three(song, false);
  EXPECT_EQ(with.remembered, MAX_REMEMBERED_PASSES) << "the song no longer fills the cache";
  EXPECT_LT(with.seconds, 1.5 * without.seconds)
      << with.seconds << " s with the cache, " << without.seconds << " s without";
  EXPECT_TRUE(text(song, true) == text(song, false));
}

}  // namespace
}  // namespace tobrel
