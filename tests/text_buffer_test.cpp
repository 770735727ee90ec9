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

// Stores `piece` as the emitter does: in the room at hand when it fits, else on the full path.
// Returns false when the text is full.
bool append_quickly(TextBuffer& b, const std::string& piece) {
  char* at = buffer_quick_place(b, piece.size());
  if (at == nullptr) return buffer_append(b, piece);
  piece.copy(at, piece.size());
  buffer_commit(b, piece.size());
  return true;
}

// A buffer full at `kept` bytes: the append whose text reaches them, however the text came (fresh
// bytes on the quick path or the full path, copied or referenced), keeps exactly the first `kept`
// bytes and tells that the text is full; a repeat that would reach them appends nothing, and the
// walk writes its bytes itself. The quick path never fills the text.
TEST(TextBufferKept, FullWithTheFirstBytesOfTheText) {
  for (const std::size_t kept : {std::size_t{1}, std::size_t{7}, std::size_t{100},
                                 std::size_t{30000}, std::size_t{100000}}) {
    TextBuffer buffer = buffer_new(kept);
    std::string model;
    bool full = false;
    const auto fully = [&](const std::string& piece) {
      if (full) return;
      model += piece;
      full = !buffer_append(buffer, piece);
    };
    const auto quickly = [&](const std::string& piece) {
      if (full) return;
      model += piece;
      full = !append_quickly(buffer, piece);
    };
    const auto repeat = [&](std::size_t start, std::size_t size) {
      if (full) return;
      if (buffer_append_copy(buffer, start, size)) {
        model += model.substr(start, size);
        return;
      }
      EXPECT_FALSE(buffer_full(buffer)) << kept;
      EXPECT_GE(buffer_size(buffer) + size, kept) << kept;
      fully(model.substr(start, size));
    };
    for (int k = 0; k < 2000; ++k) quickly(std::to_string(k % 10));
    fully(lines(0, 3000));
    repeat(10, 20000);  // a reference
    repeat(5, 100);     // a copy
    const std::string notes[] = {"c4", "d8", "e16", "f", "g2"};
    for (int k = 0; k < 3000; ++k) quickly(notes[k % 5]);
    repeat(0, model.size());
    fully(lines(100, 10));
    for (int k = 0; k < 300; ++k) quickly("q");
    ASSERT_TRUE(full) << kept;
    EXPECT_TRUE(buffer_full(buffer)) << kept;
    EXPECT_FALSE(buffer_append(buffer, "x")) << kept;
    EXPECT_EQ(buffer_quick_room(buffer).size, 0U) << kept;
    ASSERT_EQ(buffer_size(buffer), kept);
    std::string text;
    Output out{[](void* context, const char* bytes, std::size_t size) {
                 static_cast<std::string*>(context)->append(bytes, size);
                 return 0;
               },
               &text};
    // As the conversion keeps it: one byte past the cap.
    out.room = kept - 1;
    buffer_write(buffer, out, "\n");
    EXPECT_TRUE(out.capped) << kept;
    EXPECT_TRUE(text == model.substr(0, kept - 1)) << kept;
    EXPECT_LT(buffer.capacity, 2 * kept + (std::size_t{1} << 13)) << kept;
  }
}

}  // namespace
}  // namespace tobrel
