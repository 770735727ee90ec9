// Pattern names and note names.
#include <gtest/gtest.h>

#include "mml/names.h"

namespace tobrel {
namespace {

// Names are base 26 with a as zero: 95 is 17 + 3 x 26, so r comes before d.
TEST(PatternName, LeastSignificantLetterFirst) {
  const struct {
    std::uint64_t index;
    const char* name;
  } cases[] = {{0, "a"},    {25, "z"},    {26, "ab"},
               {27, "bb"},  {52, "ac"},   {95, "rd"},
               {675, "zz"}, {676, "aab"}, {4294967295u, "vxlrmxn"}};
  for (const auto& k : cases) {
    const PatternName name = pattern_name(k.index);
    EXPECT_EQ(name.view(), k.name) << k.index;
    // The view's comparison does not cover the terminator just past the letters.
    EXPECT_EQ(name.letters[name.size], '\0');
  }
}

// Below zero the pitch class still counts up from c: -13 is -2 x 12 + 11, so b. The exception is
// -1, a rest instead of b.
TEST(NoteName, PitchClassAlsoBelowZero) {
  const struct {
    int note;
    const char* name;
  } cases[] = {{0, "c"},  {1, "c+"},  {11, "b"},  {60, "c"},  {70, "a+"}, {266, "d"},
               {-1, "r"}, {-2, "a+"}, {-12, "c"}, {-13, "b"}, {-128, "e"}};
  for (const auto& k : cases) EXPECT_EQ(note_name(k.note), k.name) << k.note;
}

}  // namespace
}  // namespace tobrel
