// Faults inside event streams: the faulty stream prints nothing, nor does anything after it, and
// everything printed before it stays.
#include <gtest/gtest.h>

#include <functional>

#include "convert.h"
#include "nested_calls.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

// Part A is fine, part B holds the stream that `faulty` writes, part C would be fine again.
Conversion with_faulty_part(const std::function<void(Song&)>& faulty) {
  Song song;
  // B's stream comes last so that it can run into the end of the file. The header takes 13 bytes
  // (a count, three part pointers, three more words) and the stream shared by A and C takes three,
  // so B begins at offset 16, from which the offsets in the cases below are counted.
  song.header({"A", "B", "C"}).label("A").label("C").bytes({op::TEMPO, 1, op::END}).label("B");
  faulty(song);
  return convert(song.build());
}

TEST(Faults, EachFaultStopsAtTheFaultyPart) {
  const struct {
    const char* name;
    std::function<void(Song&)> stream;
    const char* fault;
  } cases[] = {
      {"runs off the end",
       [](Song& s) {
         s.bytes({op::TEMPO, 2, 24});
       },
       "unexpected end of file in part B (index 1) at offset 19"},
      {"operand past the end",
       [](Song& s) {
         s.bytes({op::ENVELOPE, 1, 2});
       },
       "unexpected end of file in part B (index 1) at offset 19"},
      {"call target past the end",
       [](Song& s) {
         // The target is stored low byte first, so FF 00 is offset 255; the fault names that
         // target and not the call.
         s.bytes({op::CALL, 0xFF, 0x00, 1});
       },
       "unexpected end of file in part B (index 1) at offset 255"},
      // The count is read past the end too, as 0; the first fault is the one named.
      {"call cut off by the end",
       [](Song& s) {
         s.bytes({op::CALL, 12});
       },
       "unexpected end of file in part B (index 1) at offset 18"},
      {"call count 0",
       [](Song& s) {
         // The volume takes offsets 16 and 17. The fault names the call's own byte at 18, not the
         // zero count at 21.
         s.bytes({op::VOLUME, 1, op::CALL, 12, 0, 0, 0});
       },
       "call with a count of 0 in part B (index 1) at offset 18"},
      {"eleven frames",
       [](Song& s) {
         // Each loop open takes two bytes, so the eleventh, the one refused, stands at 16 + 10 * 2
         // = 36.
         for (int i = 0; i < 11; ++i) s.bytes({op::LOOP_OPEN, 2});
         s.bytes({0});
       },
       "more than 10 calls and loops open in part B (index 1) at offset 36"},
      {"loop close without a frame",
       [](Song& s) {
         s.bytes({op::LOOP_CLOSE, 0});
       },
       "loop close without a loop open in part B (index 1) at offset 16"},
      {"loop close on a call frame",
       [](Song& s) {
         // The call takes offsets 16 to 19 and the terminator 20, so S begins at 21. A frame is
         // open there, but it belongs to the call, and a loop close must not take it.
         s.label("B2").call("S", 1).bytes({0}).label("S").bytes({op::LOOP_CLOSE, 0});
       },
       "loop close without a loop open in part B (index 1) at offset 21"},
      {"terminator in a loop",
       [](Song& s) {
         s.bytes({op::LOOP_OPEN, 2, note(60), 0});
       },
       "stream ends inside a loop in part B (index 1) at offset 19"},
  };
  for (const auto& k : cases) {
    const Conversion result = with_faulty_part(k.stream);
    EXPECT_EQ(result.status, 2) << k.name;
    // Not even B's letter is printed, and C is missing although it plays the very stream that A
    // did.
    EXPECT_EQ(result.out, "A T1\n\n") << k.name;
    EXPECT_EQ(result.fault, k.fault) << k.name;
  }
}

// Every event whose operands the file ends within, one byte short or more, names the first byte
// past the end; the table of event bytes says how many operands each takes.
TEST(Faults, OperandsCutShortAtTheEndOfTheFile) {
  for (int b = 0; b < 256; ++b) {
    const auto size =
        static_cast<int>(operand_size(EVENT_BYTES[static_cast<std::size_t>(b)].operands));
    // After a one-part header the event byte stands at 9, so four operand bytes are cut off at 10,
    // 11, 12 and 13. A call given two of its three has the target 257, past the end as well, yet
    // the missing count is named: the operands are read before the call is followed. An event
    // without operands makes no conversion here.
    for (int given = 0; given < size; ++given) {
      Song song;
      song.header({"A"}).label("A").bytes({b});
      for (int k = 0; k < given; ++k) song.bytes({1});
      const Conversion result = convert(song.build());
      EXPECT_EQ(result.fault, "unexpected end of file in part A (index 0) at offset " +
                                  std::to_string(song.size()))
          << "byte " << b << " with " << given << " of " << size << " operand bytes";
    }
  }
}

TEST(Faults, TenFramesStillFit) {
  const Conversion result = with_faulty_part([](Song& s) {
    for (int i = 0; i < 10; ++i) s.bytes({op::LOOP_OPEN, 2});
    for (int i = 0; i < 10; ++i) s.bytes({op::LOOP_CLOSE});
    s.bytes({0});
  });
  EXPECT_EQ(result.status, 0) << result.fault;
  // The count follows the loop open in the stream but is written after the closing bracket, so it
  // has to be kept until the loop closes.
  EXPECT_EQ(result.out, "A T1\n\nB [[[[[[[[[[]2]2]2]2]2]2]2]2]2]2\n\nC T1\n\n");
}

// Patterns are written before the parts, so a fault in the second one also keeps part A, itself a
// good stream, from being printed.
TEST(Faults, FaultyPatternEndsTheDocumentBeforeTheEmptyLine) {
  Song song;
  song.header({"A"}, "table").label("A").bytes({op::TEMPO, 1, 0});
  song.label("bad").bytes({op::LOOP_CLOSE}).label("table").ref("A").ref("bad").ref("A");
  const Conversion result = convert(song.build());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "!!ag T1\n");
  EXPECT_EQ(result.fault, "loop close without a loop open in pattern bg (index 1) at offset 12");
}

// Letters count up from A, so index 191 gives 65 + 191 = 256, which wraps to byte 0. The 191 parts
// before it are absent, but their pointers still take room: the stream begins at 1 + 192 * 2 + 6 =
// 391.
TEST(Faults, PartLetterOutsidePrintableAsciiIsNamedByIndexOnly) {
  std::vector<std::string> parts(191, "");
  parts.emplace_back("bad");
  Song song;
  song.header(parts).label("bad").bytes({op::LOOP_CLOSE});
  EXPECT_EQ(convert(song.build()).fault,
            "loop close without a loop open in part (index 191) at offset 391");
}

// This limit and the next are both 2^28, one counted in events and the other in bytes of text.
// With 24 as the innermost stream the events get there first; with a note the text does.
TEST(Faults, EndlessExpansionIsStoppedByTheEventLimit) {
  const Conversion result = convert(nested_calls(9, {24}).build());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.fault, "the song passes 268435456 events in part A (index 0) at offset 55");
}

TEST(Faults, EndlessTextIsStoppedByTheTextLimit) {
  const Conversion result = convert(nested_calls(9, {note(60)}).build());
  EXPECT_EQ(result.status, 2);
  // The text made up to the limit is dropped, since a stream's text is held back until the stream
  // has ended without a fault.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.fault,
            "text of the stream longer than 256 MiB in part A (index 0) at offset 54");
}

}  // namespace
}  // namespace tobrel
