// Walking streams: lengths, calls and their passes, the loop-point marker, bar positions.
#include <gtest/gtest.h>

#include "convert.h"
#include "part_text.h"
#include "song_builder.h"
#include "stream_fixture.h"
#include "translate/walker.h"

namespace tobrel {
namespace {

using namespace testing;

TEST(Walker, Lengths) {
  const struct {
    std::initializer_list<int> stream;
    const char* text;
  } cases[] = {
      {{0x7F, 0x80, 0xB0}, "o4c%128"}, {{0x7F, 0x10, 0xB0}, "o4c%272"},
      {{0x7F, 0x7F, 0xB0}, "o4c%127"}, {{0x7F, 0x00, 0xB0}, "o4c%256"},
      {{0x18, 0x30, 0xB0}, "o4c2"},    {{0x01, 0xB0, 0x7E, 0xB0}, "o4c96c%126"},
  };
  for (const auto& k : cases) EXPECT_EQ(part_text(k.stream), k.text);
}

TEST(Walker, PatternCallsInCallMode) {
  EXPECT_EQ(part_text({0x18, 0xF0, 0x01, 0x9A, 0x80, 0xDF, 0x80, 0xF0, 0x00, 0x80}),
            "=1!abg4!ag4!rdg4!ag4 =0>c4");
  EXPECT_EQ(part_text({0xF0, 0x01, 0x7F, 0x7E, 0x80, 0xDF}), "=1!ag%382!rdg%382")
      << "the longest length";
  // In a pattern, before any length, a call has none and lands on the bar line.
  Song song;
  song.header({}, "P").label("p").bytes({0x80, 0xDF, op::END}).label("P").ref("p");
  EXPECT_EQ(convert(song.build()).out, "!!ag !ag !rdg \n\n");
}

// The first length whose text has three digits, in both forms, from each writer of a length: the
// note's, the rest's, the brace close's and the pattern call's.
TEST(Walker, HundredTicksInBothForms) {
  for (const bool ticks : {false, true}) {
    EXPECT_EQ(part_text({0x64, 0xB0, 0xE0, 0xEE, 0x64, 0xB0, 0xEF, 0xF0, 0x01, 0x80}, 1000, ticks),
              "o4c%100r%100{cc}%100=1!ag%100")
        << (ticks ? "-t" : "");
  }
}

// A brace close takes the group's length, the last set inside it: the longest, one that ends on a
// bar line, and none at all, where a tie on leaves the tie mark alone after the brace.
TEST(Walker, BraceCloseTakesTheGroupsLength) {
  EXPECT_EQ(part_text({0xE0, 0xEE, 0x7F, 0x7E, 0xEF}), "r24{}%382");
  EXPECT_EQ(part_text({0xE0, 0xEE, 0x5C, 0xEF}), "r24{}%92 ");
  EXPECT_EQ(part_text({0xF8, 0xE0, 0xEE, 0xEF}), "r24&{}&");
  // In a pattern the current length is 0 until a length byte sets one.
  Song song;
  song.header({}, "P").label("p").bytes({0xF8, 0xEE, 0xEF, op::END}).label("P").ref("p");
  EXPECT_EQ(convert(song.build()).out, "!!ag {}& \n\n");
}

// A length inside a brace group is the group's as well: the first length of a pattern, after none,
// with note bytes that call patterns or play notes, and a long length whose operand is where the
// part loops, which the walker leaves to the full way.
TEST(Walker, LengthTakenTheFullWayInsideABraceGroup) {
  const struct {
    std::initializer_list<int> pattern;
    const char* text;
  } cases[] = {
      {{op::BRACE_OPEN, 24, 0x80, op::BRACE_CLOSE}, "!!ag {!ag4}4\n\n"},
      {{op::MODE, 0, op::BRACE_OPEN, 48, note(60), op::BRACE_CLOSE}, "!!ag =0{o4cc}2\n\n"},
      {{op::BRACE_OPEN, 0x7F, 0x90, op::BRACE_CLOSE}, "!!ag {}%144\n\n"},
  };
  for (const auto& k : cases) {
    Song song;
    song.header({}, "P").label("p").bytes(k.pattern).bytes({op::END}).label("P").ref("p");
    EXPECT_EQ(convert(song.build()).out, k.text);
  }
  Song song;
  song.header({"A"}).label("A").bytes({op::BRACE_OPEN, 0x7F}).label("loop");
  song.bytes({0x90, note(60), op::BRACE_CLOSE}).end_with_loop("loop");
  EXPECT_EQ(convert(song.build()).out, "A {o4cc}%144\n\n");
}

// The text of a one-part song wrapped at each column option of the range is the text unwrapped
// with line breaks between its pieces: without the breaks' line heads it is the same, and no line
// reaches the column option. The note writer commits a note whole when it fits in the room at hand
// and on the line, and otherwise emits its pieces, between which the line breaks.
void expect_wrapped_between_pieces(const std::vector<std::uint8_t>& image, int from, int to) {
  const std::string unwrapped = convert(image, 1000000).out;
  for (int columns = from; columns < to; ++columns) {
    const Conversion wrapped = convert(image, columns);
    EXPECT_EQ(wrapped.status, 0) << columns;
    std::string joined;
    std::size_t line_start = 0;
    for (std::size_t at = 0; at < wrapped.out.size(); ++at) {
      if (wrapped.out[at] != '\n') continue;
      EXPECT_LT(at - line_start, static_cast<std::size_t>(columns)) << columns;
      line_start = at + 1;
      if (wrapped.out.compare(at, 3, "\nA ") == 0) at += 2;
    }
    for (std::size_t at = 0; at < wrapped.out.size(); ++at) {
      if (wrapped.out.compare(at, 3, "\nA ") == 0) {
        at += 2;
      } else {
        joined += wrapped.out[at];
      }
    }
    EXPECT_EQ(joined, unwrapped) << columns;
  }
}

// The text outgrows the first rooms of the buffer, up to 64 KiB, among notes that break lines. The
// column option moves the lines along the text, so that for some of them a note that breaks the
// line where the room ends would fit there without its line head, but not with it.
TEST(Walker, NotesThatBreakTheLineWhereTheRoomAtHandEnds) {
  Song song;
  song.header({"A"}).label("A").bytes({12});
  for (int k = 0; k < 30000; ++k) song.bytes({note(k % 3 == 0 ? 60 : 64)});
  expect_wrapped_between_pieces(song.bytes({op::END}).build(), 20, 100);
}

// In a brace group whose companions lie two octaves above the notes, every other note is two
// octaves below its companion: the companion is written, the note cannot follow it the same
// way, and the pair is written again piece by piece. Some of those companions start a new line.
TEST(Walker, BracePairsWrittenAgainAfterALineBreak) {
  Song song;
  song.header({"A"}).label("A").bytes({op::BRACE_OFFSET, 24, 0, 12});
  for (int k = 0; k < 200; ++k) {
    song.bytes({op::BRACE_OPEN, note(k % 2 == 0 ? 72 : 60), op::BRACE_CLOSE});
  }
  expect_wrapped_between_pieces(song.bytes({op::END}).build(), 20, 40);
}

// A brace close ends like a note, with the group's length and, while ties are on, the tie mark:
// written whole on a wide line, in pieces where every piece takes a line (-c0), and the full way
// where the part loops at the brace close. Each brace close is written once.
TEST(Walker, BraceCloseKeepsItsTieMark) {
  const struct {
    int columns;
    bool ticks;
    bool loops_at_close;
    const char* text;
  } cases[] = {
      {1000, true, false, "A {o4cc}%32&\n\n"},
      {1000, false, false, "A {o4cc}3&\n\n"},
      {0, true, false, "\nA A \nA {\nA o4\nA c\nA c\nA }%32&\n\n"},
      {0, true, true, "\nA A \nA {\nA o4\nA c\nA c\nA  L \nA }%32&\n\n"},
      {1000, true, true, "A {o4cc L }%32&\n\n"},
  };
  for (const auto& k : cases) {
    Song song;
    song.header({"A"}).label("A").bytes({op::TIE_ON, op::BRACE_OPEN, 32, note(60)});
    song.label("close").bytes({op::BRACE_CLOSE});
    if (k.loops_at_close) {
      song.end_with_loop("close");
    } else {
      song.bytes({op::END});
    }
    EXPECT_EQ(convert(song.build(), k.columns, k.ticks).out, k.text)
        << "-c" << k.columns << (k.ticks ? " -t" : "") << (k.loops_at_close ? ", loops" : "");
  }
}

// A pattern's line is never wrapped, whatever the column option: its notes past the option's
// column are written at once like those before it, with the same text.
TEST(Walker, PatternLinesHoldTheirNotesAtEveryColumnOption) {
  Song song;
  song.header({}, "P").label("p").bytes({op::MODE, 0, 24});
  for (int k = 0; k < 60; ++k) song.bytes({note(k % 2 == 0 ? 60 : 72)});
  song.bytes({op::END}).label("P").ref("p");
  const std::vector<std::uint8_t> image = song.build();
  std::string line = "!!ag =0o4c4>c4<c4>c4 ";
  for (int k = 1; k < 15; ++k) line += "<c4>c4<c4>c4 ";
  for (const int columns : {0, 20, 78, 1000}) {
    EXPECT_EQ(convert(image, columns).out, line + "\n\n") << "-c" << columns;
  }
}

// Part A calls stream S `count` times, then plays d; S is a length of 24 and the note c.
std::string call_song(int count, bool note_after = true) {
  Song song;
  song.header({"A"}).label("A").call("S", count);
  if (note_after) song.bytes({note(62)});
  song.bytes({op::END}).label("S").bytes({24, note(60), op::END});
  return convert(song.build()).out;
}

TEST(Walker, CallRepeatsTheStreamThenBreaksTheLine) {
  EXPECT_EQ(call_song(1), "A o4c4\nA d4\n\n");
  EXPECT_EQ(call_song(2), "A o4c4c4\nA d4\n\n") << "the second pass needs no octave change";
  EXPECT_EQ(call_song(2, false), "A o4c4c4\n\n") << "no break without a piece after it";
}

TEST(Walker, LongCallWrapsLikeAnyText) {
  const std::string out = call_song(255);
  std::size_t notes = 0;
  for (std::size_t at = out.find("c4"); at != std::string::npos; at = out.find("c4", at + 1)) {
    ++notes;
  }
  EXPECT_EQ(notes, 255u);
  std::size_t line_start = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', end + 1)) {
    EXPECT_LT(end - line_start, 78u);
    line_start = end + 1;
  }
  EXPECT_EQ(out.substr(out.size() - 10), "c4\nA d4 \n\n") << "the 256th note ends a bar";
}

TEST(Walker, NestedCallsReturnToTheirCallers) {
  Song song;
  song.header({"A"}).label("A").call("outer", 2).bytes({note(64), op::END});
  song.label("outer").bytes({24, note(60)}).call("inner", 2).bytes({note(62), op::END});
  song.label("inner").bytes({note(72), op::END});
  EXPECT_EQ(convert(song.build()).out, "A o4c4>c4c4\nA <d4 c4>c4c4\nA <d4 \nA e4\n\n");
}

TEST(Walker, PassesFollowTheRunningState) {
  // Two notes of 32 ticks: the bar line falls in a different place in each pass.
  Song song;
  song.header({"A"}).label("A").bytes({32}).call("S", 3).bytes({op::END});
  song.label("S").bytes({note(60), note(72), op::END});
  EXPECT_EQ(convert(song.build()).out, "A o4c3>c3<c3 >c3<c3>c3 \n\n");
}

// A part that reaches the end-with-loop command naming `loop`, with an event at every label.
std::string loop_song(const std::string& loop) {
  Song song;
  song.header({"A"}).label("A").label("start").bytes({0xE7}).label("operand").bytes({120});
  song.call("S", 2).label("after").bytes({24, note(60)}).end_with_loop(loop);
  song.label("S").bytes({note(62)}).label("in_s").bytes({note(64), op::END});
  song.label("nowhere");
  return convert(song.build()).out;
}

TEST(Walker, LoopPointMarker) {
  const struct {
    const char* loop;
    const char* out;
  } cases[] = {
      {"start", "A  L T120o4d24e24d24e24\nA c4\n\n"},
      {"after", "A T120o4d24e24d24e24\nA  L c4\n\n"},
      {"in_s", "A T120o4d24 L e24d24e24\nA c4\n\n"},
      {"operand", "A T120o4d24e24d24e24\nA c4\n\n"},
      {"", "A T120o4d24e24d24e24\nA c4\n\n"},
  };
  for (const auto& k : cases) EXPECT_EQ(loop_song(k.loop), k.out) << k.loop;
}

TEST(Walker, LoopPointBeforeALengthByteMarksTheNextText) {
  Song song;
  song.header({"A"}).label("A").bytes({0xE7, 1}).label("L").bytes({24, 24, note(60)});
  song.end_with_loop("L");
  EXPECT_EQ(convert(song.build()).out, "A T1 L o4c4\n\n");
}

TEST(Walker, EndWithLoopInsideACalledStreamEndsTheWalk) {
  Song song;
  song.header({"A"}).label("A").bytes({24}).call("S", 3).bytes({note(72), op::END});
  song.label("S").bytes({note(60), op::LOOP_OPEN, 2}).end_with_loop("A");
  EXPECT_EQ(convert(song.build()).out, "A  L o4c4[\n\n");
}

TEST(Walker, ReturnOffsetsWrapAt64KiB) {
  // The call lies at offset 65536, so it returns to offset 4, which holds the header's 0 byte.
  Song song;
  song.header({"A"}).label("S").bytes({note(60), op::END});
  while (song.size() < 65530) song.bytes({0});
  song.label("A").bytes({24, 24, 24, 24, 24, 24}).call("S", 1).bytes({note(62), op::END});
  ASSERT_EQ(song.offset("A") + 6, 65536u);
  const Conversion result = convert(song.build());
  EXPECT_EQ(result.status, 0) << result.fault;
  EXPECT_EQ(result.out, "A o4c4\n\n");
}

}  // namespace
}  // namespace tobrel
