// Header forms and title lines.
#include <gtest/gtest.h>

#include "convert.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

// A first byte of 0 sends the reader to the second byte for the count. The empty ref is a pointer
// of 0: that part is skipped but uses up its letter, so the output goes from A to C.
TEST(Header, PartCountInTheFirstOrSecondByte) {
  Song short_form;
  short_form.bytes({3}).ref("P").ref("").ref("P").word(0).word(0).word(0);
  short_form.label("P").bytes({0xE7, 1, 0});
  EXPECT_EQ(convert(short_form.build()).out, "A T1\n\nC T1\n\n");

  Song long_form;
  long_form.bytes({0, 3}).ref("P").ref("").ref("P").word(0).word(0).word(0);
  long_form.label("P").bytes({0xE7, 1, 0});
  EXPECT_EQ(convert(long_form.build()).out, "A T1\n\nC T1\n\n");

  Song no_parts;
  // The words after the part pointers are the pattern table, the first title and the second title,
  // in that order; a 0 leaves that item out.
  no_parts.bytes({0, 0}).word(0).ref("T").word(0).label("T").text("x");
  EXPECT_EQ(convert(no_parts.build()).out, "#Title x\n") << "the three words are still read";
}

// Both texts are put in the file whatever the flags say. A false flag only makes the title's
// pointer 0, which is what marks it as absent.
std::string titles(const std::string& first, const std::string& second, bool has_first = true,
                   bool has_second = true) {
  Song song;
  song.header({}, "", has_first ? "t1" : "", has_second ? "t2" : "");
  song.label("t1").text(first).label("t2").text(second);
  const Conversion result = convert(song.build());
  EXPECT_EQ(result.status, 0) << result.fault;
  return result.out;
}

TEST(Titles, Lines) {
  // A line feed inside a title would break its line in two, so it becomes a semicolon; a carriage
  // return is copied.
  EXPECT_EQ(titles("Song\nName", "Two"), "#Title Song;Name\n#Title2 Two\n");
  EXPECT_EQ(titles("Song\r\nName", "x", true, false), "#Title Song\r;Name\n");
  // An empty title that has a pointer still gets its line.
  EXPECT_EQ(titles("", "", true, true), "#Title \n#Title2 \n");
  EXPECT_EQ(titles("100%", "%s%d", true, true), "#Title 100%\n#Title2 %s%d\n");
  EXPECT_EQ(titles("a", "b", false, true), "#Title2 b\n");
  EXPECT_EQ(titles("a", "b", false, false), "");
  EXPECT_EQ(titles("\x01\xff\x80\t", "x", true, false), "#Title \x01\xff\x80\t\n");
}

TEST(Header, FaultsAreFoundBeforeAnythingIsPrinted) {
  // A missing byte is named by its own offset: in {2, 9, 0, 9} the second part pointer lacks its
  // high byte at 4. A title fault names where the title starts, even if only its end is missing.
  // An image of eight bytes is all header here, so a title at 8 is already past the end.
  const struct {
    std::vector<std::uint8_t> image;
    const char* fault;
  } cases[] = {
      {{}, "unexpected end of file in the header at offset 0"},
      {{0}, "unexpected end of file in the header at offset 1"},
      {{2, 9, 0, 9}, "unexpected end of file in the header at offset 4"},
      {{0, 0, 0, 0, 0, 0, 0}, "unexpected end of file in the header at offset 7"},
      {{0, 0, 0, 0, 8, 0, 0, 0},
       "title starts past the end of the file in the first title at offset 8"},
      {{0, 0, 0, 0, 9, 0, 0, 0},
       "title starts past the end of the file in the first title at offset 9"},
      {{0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       "title starts past the end of the file in the second title at offset 65535"},
      {{0, 0, 0, 0, 0, 0, 8, 0, 'a'},
       "title without a terminating zero in the second title at offset 8"},
      {{0, 0, 0, 0, 8, 0, 9, 0, 0, 'b'},
       "title without a terminating zero in the second title at offset 9"},
  };
  for (const auto& k : cases) {
    const Conversion result = convert(k.image);
    EXPECT_EQ(result.status, 2);
    // In the last case the first title, empty at offset 8, is good, yet its line is not printed:
    // both titles are checked before either is written.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.fault, k.fault);
  }
}

}  // namespace
}  // namespace tobrel
