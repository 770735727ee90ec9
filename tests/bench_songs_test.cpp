// The benchmark songs are what bench/run says they are, and convert without a fault.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench_songs.h"
#include "convert.h"

namespace tobrel {
namespace {

using namespace testing;

// The stretches of a document that end with an empty line: the pattern section and each part's
// block; the title lines go with the first. (Only for letters that are not a line feed.)
std::vector<std::string_view> blocks(std::string_view document) {
  std::vector<std::string_view> found;
  for (std::size_t start = 0, end; (end = document.find("\n\n", start)) != document.npos;) {
    found.push_back(document.substr(start, end - start));
    start = end + 2;
  }
  return found;
}

TEST(BenchSongs, TypicalIsAboutFourKibWithTitlesPatternsAndEightParts) {
  const std::vector<std::uint8_t> song = typical_song();
  EXPECT_GT(song.size(), 3584u);
  EXPECT_LT(song.size(), 4608u);
  const Conversion result = convert(song);
  ASSERT_EQ(result.status, 0) << result.fault;
  EXPECT_EQ(
      result.out.rfind("#Title Benchmark, typical;four KiB of song\n#Title2 tobrel\n!!ag ", 0), 0u);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '!'), 2 * 6 + 24 * 3)
      << "pattern lines and calls";
  EXPECT_EQ(blocks(result.out).size(), 1u + 8u);
}

TEST(BenchSongs, HeavyExpandsToOverSixtyFourMibInStreamsWellUnderTheLimit) {
  const Conversion result = convert(heavy_song());
  ASSERT_EQ(result.status, 0) << result.fault;
  EXPECT_GE(result.out.size(), std::size_t{64} << 20);
  const std::vector<std::string_view> parts = blocks(result.out);
  EXPECT_EQ(parts.size(), 4u);
  for (const std::string_view block : parts) EXPECT_LT(block.size(), std::size_t{32} << 20);
}

TEST(BenchSongs, WideHasAllPartsInAboutSixtyKib) {
  const std::vector<std::uint8_t> song = wide_song();
  EXPECT_EQ(song[0], 255);
  for (int k = 0; k < 255; ++k) EXPECT_NE(song[1 + 2 * k] | song[2 + 2 * k], 0) << "part " << k;
  EXPECT_GT(song.size(), 56u << 10);
  EXPECT_LT(song.size(), 64u << 10);
  const Conversion result = convert(song);
  EXPECT_EQ(result.status, 0) << result.fault;
}

}  // namespace
}  // namespace tobrel
