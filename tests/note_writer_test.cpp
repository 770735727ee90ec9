// Notes and rests: octave changes, lengths, ties, zero-length forms, brace companions, bar spaces,
// each from a song.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "mml/names.h"
#include "mml/note_text.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

// The stream's events for notes by number, with the note command: 0 to 127 name those notes, 128
// to 255 the notes 12 to 139; REST for a rest.
void add_notes(Song& song, const std::vector<int>& sequence) {
  for (const int n : sequence) {
    if (n == REST) {
      song.bytes({op::REST});
    } else {
      song.bytes({op::NOTE, n});
    }
  }
}

// The text of a part that sets a length byte, then holds `events`; "A " and the empty line after
// it left out.
std::string part(const std::vector<int>& events) {
  Song song;
  song.header({"A"}).label("A");
  for (const int b : events) song.bytes({b});
  const std::string out = convert(song.bytes({op::END}).build()).out;
  return out.substr(2, out.size() - 4);
}

// The notes from the start of a part, each `length` ticks long.
std::string notes(const std::vector<int>& sequence, int length = 24) {
  Song song;
  song.header({"A"}).label("A").bytes({length});
  add_notes(song, sequence);
  const std::string out = convert(song.bytes({op::END}).build()).out;
  return out.substr(2, out.size() - 4);
}

TEST(WriteNote, OctaveChangesFromAReset) {
  const struct {
    std::vector<int> sequence;
    const char* text;
  } cases[] = {
      {{60}, "o4c4"},         {{60, 72}, "o4c4>c4"}, {{72, 71}, "o5c4<b4"},
      {{60, 84}, "o4c4o6c4"}, {{12}, ">c4"},         {{13}, ">c+4"},
      {{5}, ">f4"},           {{0}, "c4"},           {{60, 0}, "o4c4c4"},
      {{24, 1}, "o1c4<c+4"},  {{REST}, "r4"},        {{60, REST, 72}, "o4c4r4>c4"},
  };
  for (const auto& k : cases) {
    std::string label;
    for (const int n : k.sequence) label += std::to_string(n) + " ";
    EXPECT_EQ(notes(k.sequence), k.text) << label;
  }
  // A jump of more than one octave names the octave, each of them from a table.
  EXPECT_EQ(notes({60, 12}), "o4c4o0c4");
  for (int octave = 1; octave <= 9; ++octave) {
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

// In a pattern, before any length byte, a note names its octave outright and leaves the running
// state alone; a tie mark follows it while ties are on.
TEST(WriteNote, TieAndZeroLength) {
  EXPECT_EQ(part({48, op::TIE_ON, op::NOTE, 60, op::TIE_OFF}), "o4c2&");
  Song song;
  song.header({}, "P").label("p").bytes({op::NOTE, 72, op::TIE_ON, op::NOTE, 72, op::REST});
  song.bytes({op::BRACE_OFFSET, 0x100 - 14, 0, op::BRACE_OPEN, op::NOTE, 0, op::BRACE_CLOSE});
  song.bytes({op::END}).label("P").ref("p");
  EXPECT_EQ(convert(song.build()).out, "!!ag ?o5c?o5c&?o-1r&{?o-2a+&?o-1c&}& \n\n");
}

// Brace open, the notes of one group, brace close, after a quarter c in octave 4.
std::string brace_group(int offset, const std::vector<int>& inner, int length, bool tie = false) {
  Song song;
  song.header({"A"}).label("A").bytes({24, op::NOTE, 60, op::BRACE_OFFSET, offset & 0xFF, 0});
  if (tie) song.bytes({op::TIE_ON});
  song.bytes({op::BRACE_OPEN, length});
  add_notes(song, inner);
  const std::string out = convert(song.bytes({op::BRACE_CLOSE, op::END}).build()).out;
  return out.substr(2, out.size() - 4);
}

TEST(WriteNote, BraceCompanionsComeFirstWithoutLengths) {
  EXPECT_EQ(brace_group(4, {60}, 24), "o4c4{ec}4");
  EXPECT_EQ(brace_group(12, {60}, 24), "o4c4{>c<c}4");
  EXPECT_EQ(brace_group(0, {60, 64}, 48), "o4c4{ccee}2");
  EXPECT_EQ(brace_group(0, {60}, 48, true), "o4c4{cc}2&") << "no tie marks inside a group";
  EXPECT_EQ(brace_group(0, {REST, 60}, 24), "o4c4{rcc}4") << "a rest has no companion";
  EXPECT_EQ(brace_group(-64, {60}, 24), "o4c4{g+c}4") << "companion below note 0";
  EXPECT_EQ(brace_group(-59, {60}, 24), "o4c4{o0c+o4c}4") << "companion in octave 0";
  // Companions outside the notes that a byte names: above the highest, and below note 0, where
  // no octave is written.
  EXPECT_EQ(brace_group(127, {0xFF}, 24), "o4c4{o21do10g}4") << "note 139 and 127 above it";
  EXPECT_EQ(brace_group(-72, {60}, 24), "o4c4{cc}4");
  EXPECT_EQ(brace_group(-73, {60}, 24), "o4c4{bc}4");
}

// The part's text, as the note writer commits it whole on a wide line, and as it emits it piece by
// piece where every piece starts a line of its own (a column of 2), with those lines joined again:
// the text must be the same.
void expect_text_either_way(const std::vector<std::uint8_t>& image, const std::string& text) {
  EXPECT_EQ(convert(image, 1000).out, "A " + text + "\n\n");
  std::string joined = convert(image, 2).out;
  for (std::size_t at = joined.find("\nA "); at != std::string::npos;
       at = joined.find("\nA ", at)) {
    joined.erase(at, 3);
  }
  EXPECT_EQ(joined, "A " + text + "\n\n") << "piece by piece";
}

// Octaves of two digits: the note command reaches note 139, g in octave 10, and a brace companion
// up to 127 semitones above it, octave 21; a jump of one octave is a step mark from there too.
TEST(WriteNote, OctavesOfTwoDigits) {
  const struct {
    std::vector<int> sequence;
    const char* text;
  } cases[] = {
      {{0xFF}, "o10g4"},          {{60, 0xFF}, "o4c4o10g4"}, {{0xFF, 60}, "o10g4o4c4"},
      {{0xFF, 0xF3}, "o10g4<g4"}, {{0xF3, 0xFF}, "o9g4>g4"}, {{0xFF, 0xF4, 0xFF}, "o10g4<g+4>g4"},
  };
  for (const auto& k : cases) {
    Song song;
    song.header({"A"}).label("A").bytes({24});
    add_notes(song, k.sequence);
    expect_text_either_way(song.bytes({op::END}).build(), k.text);
  }
  for (int offset = 12; offset <= 127; offset += 23) {
    Song song;
    song.header({"A"}).label("A").bytes({op::BRACE_OFFSET, offset, 0, op::BRACE_OPEN, 24});
    add_notes(song, {0xFF});
    const std::vector<std::uint8_t> image = song.bytes({op::BRACE_CLOSE, op::END}).build();
    const NoteInfo companion = note_info_of(139 + offset);
    const std::string text = "{o" + std::to_string(companion.octave) +
                             std::string(companion.name, companion.name_size) +
                             (companion.octave == 11 ? "<" : "o10") + "g}4";
    expect_text_either_way(image, text);
  }
}

}  // namespace
}  // namespace tobrel
