// The demo song in examples/ is the generator's output, and converts to the text shown beside it.
#include <gtest/gtest.h>

#include "convert.h"
#include "demo_song.h"
#include "run_program.h"

namespace tobrel {
namespace {

std::string slurp(const std::string& name) {
  return testing::read_file(std::string(TOBREL_EXAMPLES) + "/" + name);
}

TEST(Demo, FileIsTheGeneratorsOutput) {
  const std::vector<std::uint8_t> song = testing::demo_song();
  EXPECT_EQ(slurp("demo.zek"), std::string(song.begin(), song.end()))
      << "run make_demo examples/demo.zek";
}

TEST(Demo, ConvertsToTheTextBesideIt) {
  const testing::Conversion result = testing::convert(testing::demo_song());
  EXPECT_EQ(result.status, 0) << result.fault;
  EXPECT_EQ(result.out, slurp("demo.mml"));
}

}  // namespace
}  // namespace tobrel
