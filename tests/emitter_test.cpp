// Line wrapping and the part-letter prefix.
#include <gtest/gtest.h>

#include "mml/emitter.h"
#include "mml/note_writer.h"
#include "stream_fixture.h"
#include "translate/walker.h"

namespace tobrel {
namespace {

using namespace std::string_view_literals;

using testing::StreamFixture;

// The one-part example song: T120, c d e f of 24 ticks in octave 4, g of 48 ticks, a rest; the
// notes as the events of a song of six bytes.
std::string example_part(int columns) {
  StreamFixture f(0, columns);
  Converter& c = f.c;
  const std::uint8_t song[6] = {};
  c.song.image = song;
  emit(c, "T"sv, 120);
  c.stream.state.cur_length = 24;
  const std::uint8_t* event = song;
  for (const int n : {60, 62, 64, 65}) write_note(c, n, note_info(n), event++);
  c.stream.state.cur_length = 48;
  write_note(c, 67, note_info(67), event++);
  write_note(c, REST, note_info(REST), event);
  return f.text();
}

TEST(Emit, WrapsTheExamplePartAtTheColumnOption) {
  const struct {
    int columns;
    const char* text;
  } cases[] = {
      {78, "A T120o4c4d4e4f4 g2r2 "},
      // d4 would make the first line exactly 12 characters long.
      {12, "A T120o4c4\nA d4e4f4 g2\nA r2 "},
      // The line head stands alone, then every piece gets a line.
      {3, "A \nA T120\nA o4\nA c4\nA d4\nA e4\nA f4\nA  \nA g2\nA r2\nA  "},
      // The line head itself is broken before: the block begins with a line feed.
      {0, "\nA A \nA T120\nA o4\nA c4\nA d4\nA e4\nA f4\nA  \nA g2\nA r2\nA  "},
      {-5, "\nA A \nA T120\nA o4\nA c4\nA d4\nA e4\nA f4\nA  \nA g2\nA r2\nA  "},
      {-2147483647 - 1, "\nA A \nA T120\nA o4\nA c4\nA d4\nA e4\nA f4\nA  \nA g2\nA r2\nA  "},
  };
  for (const auto& k : cases) EXPECT_EQ(example_part(k.columns), k.text) << "-c" << k.columns;
}

TEST(Emit, RequestedBreakComesBeforeTheNextPieceOnly) {
  StreamFixture f;
  emit(f.c, "T"sv, 1);
  request_line_break(f.c.stream);
  EXPECT_EQ(f.text(), "A T1") << "no break without a following piece";
  emit(f.c, "V"sv, 2);
  emit(f.c, "V"sv, 3);
  EXPECT_EQ(f.text(), "A T1\nA V2V3");
  EXPECT_EQ(f.c.stream.line.room, line_room(6, DEFAULT_COLUMNS));
}

TEST(Emit, PieceLongerThanALineIsWrittenWhole) {
  StreamFixture f(0, 6);
  emit(f.c, "E100,200,300,400"sv);
  emit(f.c, "T1"sv);
  EXPECT_EQ(f.text(), "A \nA E100,200,300,400\nA T1");
}

TEST(Emit, PatternLinesNeverBreak) {
  StreamFixture f(PATTERN_SECTION, 3);
  emit(f.c, "!!ag "sv);
  for (int i = 0; i < 50; ++i) emit(f.c, "T"sv, 120);
  request_line_break(f.c.stream);
  emit(f.c, "V"sv, 1);
  const std::string text = f.text();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.size(), 5 + 50 * 4 + 2);
  EXPECT_GE(f.c.stream.line.room, 0) << "no break is due where lines never break";
}

TEST(Emit, PieceOfAnyLengthIsWrittenWhole) {
  StreamFixture f(0, 1000);
  const std::string long_text(100, 'x');
  emit(f.c, std::string_view(long_text), -2147483647 - 1, "y"sv);
  EXPECT_EQ(f.text(), "A " + long_text + "-2147483648y");
  const char bytes[] = {'a', 'b'};
  emit(f.c, std::string_view(bytes, sizeof bytes), 0);
  EXPECT_EQ(f.text().substr(f.text().size() - 3), "ab0") << "an array says its length";
}

// Operand bytes are written from a table of their decimal texts, the wider numbers by conversion.
TEST(Emit, EveryByteValueIsWrittenInDecimal) {
  StreamFixture f(0, 100000);
  std::string expected = "A ";
  for (int value = -128; value <= 255; ++value) {
    if (value < 0) {
      emit(f.c, ","sv, static_cast<std::int8_t>(value));
    } else {
      emit(f.c, ","sv, static_cast<std::uint8_t>(value));
    }
    expected += ',';
    expected += std::to_string(value);
  }
  EXPECT_EQ(f.text(), expected);
}

TEST(Emit, PercentSignIsCopied) {
  StreamFixture f;
  emit(f.c, "c%24"sv);
  EXPECT_EQ(f.text(), "A c%24");
}

TEST(Emit, PartLetterZeroIsKeptAsAByte) {
  StreamFixture f(191, 6);
  emit(f.c, "T120"sv);
  emit(f.c, "V1"sv);
  EXPECT_EQ(f.text(), std::string("\0 \n\0 T120\n\0 V1", 14));
}

}  // namespace
}  // namespace tobrel
