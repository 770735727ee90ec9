// Length notation in beat form and tick form.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mml/length.h"

namespace tobrel {
namespace {

// The first index picks the form, 0 for beats and 1 for ticks, and the second is the length
// itself, so it must lie within the table. The string is built from the stored size and needs no
// terminating zero.
std::string length_text(int length, bool ticks) {
  const LengthText& t = LENGTH_TEXTS[ticks ? 1 : 0][static_cast<std::size_t>(length)];
  return {t.text, t.size};
}

// A note value n is listed under 96 / n rounded down: 96 / 5 is 19.2, so 19 ticks give "5". No n
// gives 11, as 96 / 8 is 12 and 96 / 9 is 10.67, so that length becomes "%11". Length 0 is empty
// here, but "%0" in tick form.
TEST(FormatLength, BeatFormFromZeroToAWholeNote) {
  // Every length not listed has no exact note value and is written in ticks.
  const std::map<int, std::string> exact = {{0, ""},   {1, "96"}, {2, "48"}, {3, "32"}, {4, "24"},
                                            {5, "17"}, {6, "16"}, {7, "13"}, {8, "12"}, {9, "10"},
                                            {10, "9"}, {12, "8"}, {13, "7"}, {16, "6"}, {19, "5"},
                                            {24, "4"}, {32, "3"}, {48, "2"}, {96, "1"}};
  for (int length = 0; length <= 96; ++length) {
    const auto found = exact.find(length);
    std::string expected = "%";
    expected += std::to_string(length);
    if (found != exact.end()) expected = found->second;
    EXPECT_EQ(length_text(length, false), expected) << length << " ticks";
  }
}

TEST(FormatLength, AboveAWholeNoteAndTickForm) {
  const struct {
    int length;
    bool ticks;
    const char* text;
  } cases[] = {
      {97, false, "%97"}, {128, false, "%128"}, {382, false, "%382"}, {0, true, "%0"},
      {24, true, "%24"},  {96, true, "%96"},    {5, true, "%5"},      {382, true, "%382"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(length_text(k.length, k.ticks), k.text) << k.length << (k.ticks ? " -t" : "");
  }
}

// The position is the sum modulo 96, and a long length can pass several bar lines at once: 95 +
// 382 = 477, less four bars of 96, leaves 93.
TEST(BarPosition, WrapsAtTheBarLine) {
  const struct {
    int pos, length, after;
  } cases[] = {
      {0, 95, 95},  {1, 95, 0},    {95, 1, 0},  {94, 1, 95},  {0, 96, 0},
      {50, 96, 50}, {95, 96, 95},  {0, 192, 0}, {50, 150, 8}, {95, 192, 95},
      {0, 382, 94}, {95, 382, 93}, {5, 0, 5},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(bar_position_after(k.pos, k.length), k.after) << k.pos << " + " << k.length;
  }
}

}  // namespace
}  // namespace tobrel
