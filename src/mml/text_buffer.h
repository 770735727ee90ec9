// The growing text area in which the MML text of one stream is collected before it is printed.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tobrel {

// A stream whose text would grow past this is a fault of the song: a few calls nested in each
// other can stand for an endless text.
inline constexpr std::size_t MAX_STREAM_TEXT = std::size_t{1} << 28;

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// Text is kept as bytes with a length: a part letter may be the byte 0.
struct TextBuffer {
  std::unique_ptr<char, FreeDeleter> data;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

TextBuffer buffer_new();
void buffer_free(TextBuffer& b);
void buffer_clear(TextBuffer& b);
std::string_view buffer_text(const TextBuffer& b);

// Appends the bytes; returns false, appending nothing, when the text would pass MAX_STREAM_TEXT or
// memory runs out.
bool buffer_append(TextBuffer& b, std::string_view piece);

// Appends a copy of `size` bytes of the buffer's own text from `start`.
bool buffer_append_copy(TextBuffer& b, std::size_t start, std::size_t size);

}  // namespace tobrel
