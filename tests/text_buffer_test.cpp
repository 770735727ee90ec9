// The text buffer against a plain string doing the same: fresh text, short repeats (copied) and
// long ones (kept as references), also repeats that start or end inside other repeats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text_buffer.h"

namespace tobrel {
namespace {

class TextBufferTest : public ::testing::Test {
 protected:
  TextBuffer buffer = buffer_new();
  std::string model;

  void append(const std::string& piece) {
    ASSERT_TRUE(buffer_append(buffer, piece));
    model += piece;
  }
  void repeat(std::size_t start, std::size_t size) {
    ASSERT_LE(start + size, model.size()) << "a repeat's source lies before the end";
    ASSERT_TRUE(buffer_append_copy(buffer, start, size));
    model += model.substr(start, size);
  }
  // The text as printed, with the tail after it.
  std::string written(std::string_view tail = {}) {
    std::string text;
    Output out{[](void* context, const char* bytes, std::size_t size) {
                 static_cast<std::string*>(context)->append(bytes, size);
                 return 0;
               },
               &text};
    buffer_write(buffer, out, tail);
    return text;
  }
  // The tail goes out after the text, whether the text ends in fresh bytes or in a repeat, and
  // leaves the text as it was.
  void expect_same() {
    EXPECT_TRUE(written("\n\n") == model + "\n\n") << "printed text with a tail differs";
    EXPECT_EQ(buffer_size(buffer), model.size());
    EXPECT_TRUE(written() == model) << "printed text differs";
  }
};

// Numbered lines, so that a stretch taken from the wrong place shows.
std::string lines(int first, int count) {
  std::string text;
  for (int k = first; k < first + count; ++k) text += "line " + std::to_string(k) + "\n";
  return text;
}

TEST_F(TextBufferTest, ShortAndLongRepeatsReadAsTheirSource) {
  append(lines(0, 3000));  // about 30 KiB
  repeat(100, 50);         // short: copied
  repeat(0, 20000);        // long: a reference
  expect_same();           // ends in a reference
  append(lines(3000, 10));
  expect_same();
  const std::size_t first_repeat = model.size() - 20000 - lines(3000, 10).size();
  repeat(first_repeat - 7000, 9000);    // from fresh text into the reference
  repeat(first_repeat + 5, 40);         // short, out of the middle of the reference
  repeat(first_repeat + 19990, 9100);   // short, from the reference's end across fresh text
  repeat(first_repeat + 10000, 20000);  // long, from inside the reference across the rest
  repeat(0, model.size());              // the whole text, references within
  append("end");
  expect_same();
}

TEST_F(TextBufferTest, ClearForgetsTheRepeats) {
  append(lines(0, 3000));
  repeat(0, 20000);
  buffer_clear(buffer);
  model.clear();
  append("A ");
  repeat(0, 1);
  expect_same();
}

TEST_F(TextBufferTest, TheLimitCountsRepeatedTextWithoutStoringIt) {
  append(lines(0, 3000));
  while (model.size() <= MAX_STREAM_TEXT / 2) {
    buffer_append_copy(buffer, 0, buffer_size(buffer));
    model.resize(model.size() * 2);  // only the size is compared here
  }
  EXPECT_FALSE(buffer_append_copy(buffer, 0, buffer_size(buffer)));
  EXPECT_FALSE(buffer_append(buffer, std::string(MAX_STREAM_TEXT - buffer_size(buffer) + 1, 'x')));
  EXPECT_EQ(buffer_size(buffer), model.size()) << "a refused repeat or piece appends nothing";
  EXPECT_LT(buffer.capacity, std::size_t{1} << 20) << "repeats take no room of their own";
}

}  // namespace
}  // namespace tobrel
