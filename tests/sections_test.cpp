// Whole documents: title lines, the pattern section and the part blocks.
#include <gtest/gtest.h>

#include <optional>

#include "convert.h"
#include "core/converter.h"
#include "document/header.h"
#include "document/sections.h"
#include "document/titles.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

std::string out_of(std::initializer_list<int> bytes, int columns = 78, bool ticks = false) {
  Song song;
  song.bytes(bytes);
  const Conversion result = convert(song.build(), columns, ticks);
  EXPECT_EQ(result.status, 0) << result.fault;
  return result.out;
}

TEST(Sections, WorkedExamples) {
  EXPECT_EQ(out_of({0x01, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}), "A \n\n");
  EXPECT_EQ(out_of({0x01, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xE7, 0x78, 0x18, 0xB0, 0xE2, 0x0C, 0x00}),
            "A T120 L o4c4\n\n");
  EXPECT_EQ(out_of({0x01, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xE7, 0x78, 0x18, 0xB0, 0x00}),
            "A T120o4c4\n\n");
  EXPECT_EQ(out_of({0x01, 0x09, 0,    0,    0,    0,    0,    0,    0,    0xE7,
                    0x78, 0x18, 0xB0, 0xB2, 0xB4, 0xB5, 0x30, 0xB7, 0xE0, 0x00}),
            "A T120o4c4d4e4f4 g2r2 \n\n");
  const std::initializer_list<int> pattern_song = {0x01, 0x0B, 0x00, 0x0C, 0x00, 0x00, 0x00,
                                                   0x00, 0x00, 0x81, 0x00, 0x00, 0x09, 0x00};
  EXPECT_EQ(out_of(pattern_song), "!!ag !bg \n\nA \n\n");
  EXPECT_EQ(out_of(pattern_song, 78, true), "!!ag !bg%0 \n\nA \n\n");
}

TEST(Sections, NoMarkerForOffsetZeroOrAnOffsetNoEventStartsAt) {
  // End-with-loop naming 0, then naming the operand of the tempo command (offset 10).
  EXPECT_EQ(out_of({0x01, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xE7, 0x78, 0x18, 0xB0, 0xE2, 0x00, 0x00}),
            "A T120o4c4\n\n");
  EXPECT_EQ(out_of({0x01, 0x09, 0, 0, 0, 0, 0, 0, 0, 0xE7, 0x78, 0x18, 0xB0, 0xE2, 0x0A, 0x00}),
            "A T120o4c4\n\n");
}

TEST(Sections, PartsKeepTheirLettersAndShareStreams) {
  Song song;
  song.header({"", "", "P", "P", "", "Q"}).label("P").bytes({0xE7, 1, 0}).label("Q").bytes({0});
  EXPECT_EQ(convert(song.build()).out, "C T1\n\nD T1\n\nF \n\n");
}

TEST(Sections, PartLetterZeroIsPrintedWhole) {
  std::vector<std::string> parts(191, "");
  parts.emplace_back("P");
  Song song;
  song.header(parts).label("P").bytes({op::TEMPO, 1, op::TEMPO, 2, 0});
  EXPECT_EQ(convert(song.build(), 6).out, std::string("\0 T1\n\0 T2\n\n", 11));
}

TEST(Sections, NoParts) {
  Song song;
  song.header({}, "patterns").label("p0").bytes({0}).label("patterns").ref("p0");
  EXPECT_EQ(convert(song.build()).out, "!!ag \n\n");
}

TEST(Sections, PatternTableForms) {
  const auto document = [](int table_offset, std::initializer_list<int> table) {
    Song song;
    song.bytes({1}).ref("A").word(table_offset).word(0).word(0).label("A").bytes({0xE7, 1, 0});
    return convert(song.bytes(table).build()).out;
  };
  EXPECT_EQ(document(0, {}), "A T1\n\n") << "absent: not even the empty line";
  EXPECT_EQ(document(12, {}), "\nA T1\n\n") << "at the end of the file";
  EXPECT_EQ(document(500, {}), "\nA T1\n\n") << "past the end of the file";
  EXPECT_EQ(document(12, {9}), "\nA T1\n\n") << "a single byte makes no entry";
  // Three entries up to the end, each naming offset 9, the part's tempo command.
  EXPECT_EQ(document(12, {9, 0, 9, 0, 9, 0}), "!!ag T1\n!!bg T1\n!!cg T1\n\nA T1\n\n");
  EXPECT_EQ(document(12, {0, 0, 9}), "!!ag \n\nA T1\n\n") << "an entry of 0 walks the header";
}

TEST(Sections, PatternLinesStartInCallModeWithoutALength) {
  Song song;
  song.header({"A"}, "table").label("A").bytes({0});
  // Calls before and after a length; the zero-length note form once call mode is off.
  song.label("p0").bytes({pattern_call(1), 48, pattern_call(27), op::MODE, 0, note(60), 0});
  song.label("p1").bytes({op::MODE, 0, note(60), op::NOTE, 60, 24, note(60), 0});
  song.label("table").ref("p0").ref("p1");
  EXPECT_EQ(convert(song.build()).out, "!!ag !bg !bbg2=0o4c2 \n!!bg =0?o4c?o4co4c4\n\nA \n\n");
  EXPECT_EQ(convert(song.build(), 78, true).out,
            "!!ag !bg%0 !bbg%48=0o4c%48 \n!!bg =0?o4c?o4co4c%24\n\nA \n\n");
}

TEST(Sections, ColumnsBreakPartLinesButNeverPatternLines) {
  Song song;
  song.header({"A"}, "table").label("A").call("p", 1).bytes({0});
  song.label("p").bytes({24, op::MODE, 0});
  for (int i = 0; i < 30; ++i) song.bytes({note(60)});
  song.bytes({0}).label("table").ref("p");
  const std::string out = convert(song.build(), 12).out;
  const std::string pattern_line = out.substr(0, out.find('\n'));
  EXPECT_EQ(pattern_line.size(), 5 + 2 + 2 + 30 * 2 + 7);  // "!!ag ", "=0", "o4", bar spaces
  EXPECT_EQ(out.substr(out.find("\n\n") + 2, 27), "A =0o4c4c4\nA c4c4 c4c4\nA c4");
}

// Stream Q follows a part, or a pattern, that ends in a state other than the start; Q's block is
// the same as when it stands alone, from both of its walks: the first learns no loop point from
// what the earlier stream left, the second writes nothing of it.
TEST(Sections, EveryStreamStartsFromTheResetState) {
  const struct {
    const char* name;
    std::initializer_list<int> earlier;
  } cases[] = {
      {"ties on", {op::TIE_ON}},
      {"inside a brace group", {op::BRACE_OPEN}},
      {"brace length set", {op::BRACE_OPEN, 48, op::BRACE_CLOSE}},
      {"octave, length and bar position set", {48, note(72)}},
      {"call mode on", {op::MODE, 1}},
  };
  for (const bool as_pattern : {false, true}) {
    for (const auto& k : cases) {
      Song song;
      if (as_pattern) {
        song.header({"Q"}, "table");
      } else {
        song.header({"P", "Q"});
      }
      song.label("P").bytes(k.earlier).bytes({op::END});
      song.label("Q").bytes({24}).label("q_note").bytes({note(60), op::BRACE_OPEN});
      song.bytes({op::BRACE_CLOSE, op::END}).label("table").ref("P");
      const std::string out = convert(song.build()).out;
      const std::string alone = as_pattern ? "A o4c4{}\n\n" : "B o4c4{}\n\n";
      EXPECT_EQ(out.substr(out.size() - std::min(out.size(), alone.size())), alone)
          << k.name << (as_pattern ? " in a pattern" : " in a part");
    }
  }
}

// A part that ends with a loop point still to be marked, or with the call frames open that an
// end-with-loop inside a called stream leaves: the next part neither marks that point nor
// returns into those frames, whose stream would name a loop point of its own.
TEST(Sections, NoLoopPointOrFrameIsLeftForTheNextPart) {
  for (const bool frames : {false, true}) {
    Song song;
    song.header({"P", "Q"}).label("P");
    if (frames) {
      song.call("R", 2).bytes({op::END}).label("R").end_with_loop("q_note");
    } else {
      song.end_with_loop("q_note");
    }
    song.label("Q").bytes({24}).label("q_note").bytes({note(60), op::END});
    const std::string out = convert(song.build()).out;
    EXPECT_EQ(out.substr(out.find("\n\nB") + 2), "B o4c4\n\n") << (frames ? "frames" : "point");
  }
}

// A part is walked for its text at once after a part without a loop point, first for its loop
// point after a part with one, and at once with a guessed loop point after two parts that looped
// at the same distance from their starts. Any way the document is the same, whatever the parts
// hold. `distance` is the distance at which the first part is guessed to loop. The document is
// written section by section, as convert_song writes it, from that first guess.
Conversion convert_expecting(const std::vector<std::uint8_t>& image, bool expect_loop,
                             std::optional<std::int32_t> distance = std::nullopt) {
  Conversion result{};
  Converter c = make_converter({}, image,
                               {[](void* context, const char* bytes, std::size_t size) {
                                  static_cast<std::string*>(context)->append(bytes, size);
                                  return 0;
                                },
                                &result.out});
  LoopGuess guess{expect_loop, distance, distance.has_value()};
  bool whole = read_header(c) && write_title_lines(c);
  c.stream.text = buffer_new();
  whole = whole && write_pattern_section(c);
  for (int i = 0; whole && i < c.song.part_count; ++i) {
    if (c.song.part_starts[static_cast<std::size_t>(i)] != 0) whole = write_part_block(c, guess, i);
  }
  result.status = whole ? 0 : 2;
  if (c.fault.what != nullptr) result.fault = fault_line(c.fault);
  return result;
}

TEST(Sections, PartsWithAndWithoutLoopPointsInAnyOrder) {
  // No loop; a loop from the start; a loop to the middle; no loop; a loop to an operand, which is
  // never marked; a loop to offset 0; a loop again.
  Song song;
  song.header({"A", "B", "C", "D", "E", "F", "G"});
  song.label("A").bytes({op::TEMPO, 1, 24, note(60), 0});
  song.label("B").bytes({op::TEMPO, 2}).end_with_loop("B");
  song.label("C").bytes({op::TEMPO, 3}).label("C loop").bytes({note(62)}).end_with_loop("C loop");
  song.label("D").bytes({op::TEMPO, 4, 0});
  song.label("E").bytes({op::TEMPO}).label("E operand").bytes({5}).end_with_loop("E operand");
  song.label("F").bytes({op::TEMPO, 6, op::END_WITH_LOOP, 0, 0});
  song.label("G").bytes({op::TEMPO, 7}).end_with_loop("G");
  const std::vector<std::uint8_t> image = song.build();
  const Conversion alone = convert(image);
  EXPECT_EQ(alone.out,
            "A T1o4c4\n\nB  L T2\n\nC T3 L o4d24\n\nD T4\n\nE T5\n\nF T6\n\nG  L T7\n\n");
  for (const bool expect_loop : {false, true}) {
    EXPECT_EQ(convert_expecting(image, expect_loop), alone) << expect_loop;
  }
  // Guessed wrong, the guess may be marked in a part that does not loop (A at 3, D at 2), be
  // marked where the part loops elsewhere (C at 0), or lie on an operand (C at 1): each part is
  // walked again. Guessed right (G at 0), and also where the walk never reaches the guess, the
  // first walk stands.
  for (std::int32_t distance = -3; distance <= 8; ++distance) {
    EXPECT_EQ(convert_expecting(image, true, distance), alone) << distance;
  }
}

// Parts that open alike and loop at the same distance from their starts, then one that loops
// elsewhere, one that does not loop, and two alike again, each with a wrong guess before it.
TEST(Sections, GuessedLoopPointsLeaveTheDocumentAsItIs) {
  Song song;
  song.header({"A", "B", "C", "D", "E", "F", "G"});
  const auto part = [&song](const std::string& label, int loop_after) {
    song.label(label).bytes({op::TEMPO, 1, op::VOLUME, 2});
    for (int k = 0; k < 3; ++k) {
      if (k == loop_after) song.label(label + " loop");
      song.bytes({24, note(60 + k)});
    }
    if (loop_after < 0) {
      song.bytes({op::END});
    } else {
      song.end_with_loop(label + " loop");
    }
  };
  for (const auto& [label, loop_after] :
       {std::pair{"A", 0}, {"B", 0}, {"C", 0}, {"D", 2}, {"E", -1}, {"F", 1}, {"G", 1}}) {
    part(label, loop_after);
  }
  const std::vector<std::uint8_t> image = song.build();
  const Conversion alone = convert(image);
  EXPECT_EQ(alone.fault, "");
  EXPECT_EQ(alone.out.substr(0, 26), "A T1V2 L o4c4c+4d4\n\nB T1V2");
  for (std::int32_t distance = 0; distance <= 12; ++distance) {
    EXPECT_EQ(convert_expecting(image, true, distance), alone) << distance;
  }
}

// A part is guessed to loop where the end-with-loop command just before the next part's start
// names, which is the part's own end in most songs. Here A's stream ends sooner, and the command
// belongs to a stream that only C calls: A is guessed to loop at its second note, where the walk
// marks it, and is walked again. B ends with its own command. C calls the stream, which ends C's
// walk with the loop point C is guessed, in A. D's command names an operand, and E, the last, has
// no part after it. The plain way of convert learns every loop point first.
TEST(Sections, LoopPointsGuessedWhereTheNextPartBegins) {
  Song song;
  song.header({"A", "B", "C", "D", "E"});
  song.label("A").bytes({op::TEMPO, 1, 24, note(60)}).label("A2").bytes({note(62), 0});
  song.label("S").bytes({note(64)}).end_with_loop("A2");
  song.label("B").bytes({op::TEMPO, 2}).label("B2").bytes({note(65)}).end_with_loop("B2");
  song.label("C").call("S", 1).bytes({0});
  song.label("D").bytes({op::TEMPO}).label("D2").bytes({3}).end_with_loop("D2");
  song.label("E").bytes({op::TEMPO, 4}).end_with_loop("E");
  const std::vector<std::uint8_t> image = song.build();
  const Conversion alone = convert(image);
  EXPECT_EQ(alone.out, "A T1o4c4d4\n\nB T2 L o4f24\n\nC o4e24\n\nD T3\n\nE  L T4\n\n");
  for (const bool expect_loop : {false, true}) {
    EXPECT_EQ(convert_expecting(image, expect_loop), alone) << expect_loop;
  }
}

// The loop-point marker lengthens the text by three bytes, so it can bring the text limit an
// event earlier: a part whose text meets the limit is walked again with its loop point, if it has
// one, and its fault is the one that the marked text meets. The parts' heads differ in length,
// so that the limit falls at every place of the repeated text.
TEST(Sections, TextLimitWithAndWithoutTheMarker) {
  for (int head = 0; head < 12; ++head) {
    Song song;
    song.header({"A"}).label("A");
    for (int k = 0; k <= head / 3; ++k)
      song.bytes({op::TEMPO, head % 3 == 0 ? 1 : 10 * (head % 3)});
    song.label("loop").call("1", 255).end_with_loop("loop");
    for (int level = 1; level < 6; ++level) {
      song.label(std::to_string(level)).call(std::to_string(level + 1), 255).bytes({0});
    }
    song.label("6").bytes({24, note(60), note(62), 48, note(64), 0});
    const std::vector<std::uint8_t> image = song.build();
    const Conversion first_for_loop = convert_expecting(image, true);
    EXPECT_EQ(first_for_loop.status, 2) << head;
    EXPECT_EQ(convert_expecting(image, false), first_for_loop) << head;
  }
}

// A part walked for its text at once and then again for its loop point counts its events once:
// part B handles about two thirds of the event limit, so counting both walks would pass it.
TEST(Sections, APartWalkedAgainCountsItsEventsOnce) {
  Song song;
  song.header({"A", "B"}).label("A").bytes({op::TEMPO, 1, 0});
  song.label("B").call("1", 255).end_with_loop("B");
  song.label("1").call("2", 255).bytes({0}).label("2").call("3", 255).bytes({0});
  song.label("3").bytes({24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 0});
  const Conversion result = convert_expecting(song.build(), false);
  EXPECT_EQ(result.fault, "");
  EXPECT_EQ(result.out, "A T1\n\nB  L \n\n");
}

}  // namespace
}  // namespace tobrel
