// Notes and rests: octave changes, lengths, ties, zero-length forms, brace companions, bar spaces.
#include <gtest/gtest.h>

#include <vector>

#include "mml/note_writer.h"
#include "stream_fixture.h"

namespace tobrel {
namespace {

using testing::StreamFixture;

// Writes the notes from a reset, each `length` ticks long, and returns the part text after "A ".
std::string notes(const std::vector<int>& sequence, int length = 24) {
  StreamFixture f;
  f.c.walk.cur_length = length;
  for (const int n : sequence) write_note(f.c, n, length);
  return f.text().substr(2);
}

TEST(WriteNote, OctaveChangesFromAReset) {
  const struct {
    std::vector<int> sequence;
    const char* text;
  } cases[] = {
      {{60}, "o4c4"},
      {{60, 72}, "o4c4>c4"},
      {{72, 71}, "o5c4<b4"},
      {{60, 84}, "o4c4o6c4"},
      {{12}, ">c4"},
      {{13}, ">c+4"},
      {{5}, ">f4"},
      {{0}, "c4"},
      {{60, 0}, "o4c4c4"},
      {{24, 1}, "o1c4<c+4"},
      {{-1}, "r4"},
      {{60, -1, 72}, "o4c4r4>c4"},
      // Brace companions can lie outside the note bytes; below note 1 no octave is written.
      {{266}, "o21d4"},
      {{-12}, "c4"},
      {{-13}, "b4"},
  };
  for (const auto& k : cases) {
    std::string label;
    for (const int n : k.sequence) label += std::to_string(n) + " ";
    EXPECT_EQ(notes(k.sequence), k.text) << label;
  }
  // A jump of more than one octave names the octave, each of them from a table.
  EXPECT_EQ(notes({60, 12}), "o4c4o0c4");
  for (int octave = 1; octave <= 21; ++octave) {
    std::string text = "o";
    text += std::to_string(octave);
    text += "c4";
    EXPECT_EQ(notes({12 + 12 * octave}), text) << octave;
  }
}

TEST(WriteNote, BarSpaceWhenANoteEndsOnTheBarLine) {
  EXPECT_EQ(notes({60, 62, 76, 75, 48}), "o4c4d4>e4d+4 o3c4");
  EXPECT_EQ(notes({60, 60, 60, 60}, 30), "o4c%30c%30c%30c%30") << "crossing without ending";
  EXPECT_EQ(notes({60}, 96), "o4c1 ");
}

TEST(WriteNote, TieAndZeroLength) {
  StreamFixture f;
  f.c.walk.tie = true;
  write_note(f.c, 60, 48);
  f.c.walk.tie = false;
  write_note(f.c, 72, 0);
  f.c.walk.tie = true;
  write_note(f.c, 72, 0);
  write_note(f.c, -1, 0);
  write_note(f.c, -14, 0);
  EXPECT_EQ(f.text(), "A o4c2&?o5c?o5c&?o-1r&?o-2a+&");
  EXPECT_EQ(f.c.walk.octave, 4) << "the zero-length form leaves the octave alone";
  EXPECT_EQ(f.c.walk.bar_pos, 48);
}

// Brace open, the notes of one group, brace close, as the command table drives the note writer.
std::string brace_group(int offset, const std::vector<int>& inner, int length, bool tie = false) {
  StreamFixture f;
  f.c.walk.cur_length = 24;
  write_note(f.c, 60, 24);
  f.c.walk.brace_offset = offset;
  f.c.walk.in_brace = true;
  f.c.walk.tie = tie;
  f.c.walk.cur_length = length;
  for (const int n : inner) write_note(f.c, n, length);
  return f.text().substr(2);
}

TEST(WriteNote, BraceCompanionsComeFirstWithoutLengths) {
  EXPECT_EQ(brace_group(4, {60}, 24), "o4c4ec");
  EXPECT_EQ(brace_group(12, {60}, 24), "o4c4>c<c");
  EXPECT_EQ(brace_group(0, {60, 64}, 48), "o4c4ccee");
  EXPECT_EQ(brace_group(0, {60}, 48, true), "o4c4cc") << "no tie marks inside a group";
  EXPECT_EQ(brace_group(0, {-1, 60}, 24), "o4c4rcc") << "a rest has no companion";
  EXPECT_EQ(brace_group(-64, {60}, 24), "o4c4g+c") << "companion below note 0";
  EXPECT_EQ(brace_group(-59, {60}, 24), "o4c4o0c+o4c") << "companion in octave 0";
  EXPECT_EQ(brace_group(0, {60}, 0, true), "o4c4?o4c&?o4c&");
  EXPECT_EQ(brace_group(-61, {60}, 0), "o4c4?o-1r?o4c") << "companion -1 of a zero-length group";
}

}  // namespace
}  // namespace tobrel
