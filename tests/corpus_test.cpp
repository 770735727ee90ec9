// The committed fuzz inputs in tests/corpus, each a song that makes calls, found by fuzz runs:
// converted as the library converts and the plain way, every pass walked and every loop point
// learnt first, they must not differ.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert.h"
#include "fuzz_input.h"
#include "run_program.h"

namespace tobrel {
namespace {

using namespace testing;

TEST(Corpus, ConvertsTheSameThePlainWay) {
  std::size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TOBREL_CORPUS)) {
    const std::vector<std::uint8_t> input = read_bytes(entry.path().string());
    ASSERT_FALSE(input.empty()) << entry.path();
    const fuzzing::Options options = fuzzing::decode_options(input.front());
    const std::vector<std::uint8_t> image(input.begin() + 1, input.end());
    EXPECT_TRUE(compare_both_ways(image, options.columns, options.ticks))
        << entry.path() << " is too heavy to be walked pass by pass";
    ++inputs;
  }
  EXPECT_GT(inputs, 0U);
}

}  // namespace
}  // namespace tobrel
