// The text area in which the MML text of one stream is collected before it is printed. A pass of a
// called stream that is replayed repeats text already collected; a long repeat is kept as a
// reference to where that text stands and is written out from there, so that a call repeated many
// times costs neither a copy of its text nor the memory for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/output.h"

namespace tobrel {

// A stream whose text would grow past this is a fault of the song: a few calls nested in each
// other can stand for an endless text.
inline constexpr std::size_t MAX_STREAM_TEXT = std::size_t{1} << 28;

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// `size` bytes of the text, from position `at` on, that are the same as those from `source` on;
// `fresh_before` counts the fresh bytes before it, which locates the fresh bytes around it.
struct TextRepeat {
  std::size_t at;
  std::size_t size;
  std::size_t source;
  std::size_t fresh_before;
};

// The text, in order, is the fresh bytes with the repeats standing between them. It is kept as
// bytes with a length: a part letter may be the byte 0.
struct TextBuffer {
  std::unique_ptr<char, FreeDeleter> data;  // the fresh bytes, grown with realloc
  std::size_t fresh = 0;
  std::size_t capacity = 0;
  std::vector<TextRepeat> repeats;  // in text order
  std::size_t size = 0;             // of the whole text, fresh bytes and repeats
  // Bytes that short texts may take before the full path has to grow the buffer or check the
  // limit: fresh + quick_room + SHORT_TEXT <= capacity, and size + quick_room <= MAX_STREAM_TEXT.
  std::size_t quick_room = 0;
};

// A text short enough to be copied with one store of a fixed size: the pieces written most often
// (notes, octave marks, bar spaces) are built in one and appended without counting their bytes.
inline constexpr std::size_t SHORT_TEXT = 16;
struct ShortText {
  char bytes[SHORT_TEXT];
  std::uint8_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

// Appends `t` when the room at hand allows; returns false, appending nothing, when the full path
// must decide (grow the buffer, or find the limit passed).
inline bool buffer_append_short(TextBuffer& b, const ShortText& t) {
  if (t.size > b.quick_room) return false;
  std::memcpy(b.data.get() + b.fresh, t.bytes, SHORT_TEXT);
  b.fresh += t.size;
  b.size += t.size;
  b.quick_room -= t.size;
  return true;
}

TextBuffer buffer_new();
void buffer_free(TextBuffer& b);
void buffer_clear(TextBuffer& b);

// The whole text, spelled out.
std::string buffer_text(const TextBuffer& b);

// Writes the whole text to `out`, until it asks to stop.
void buffer_write(const TextBuffer& b, Output& out);

// Appends the bytes; returns false, appending nothing, when the text would pass MAX_STREAM_TEXT.
// Throws std::bad_alloc when memory runs out.
bool buffer_append(TextBuffer& b, std::string_view piece);

// Appends a repeat of `size` bytes of the buffer's own text from `start`, which must lie wholly
// before its end (checked in builds with assertions); returns false like buffer_append.
bool buffer_append_copy(TextBuffer& b, std::size_t start, std::size_t size);

}  // namespace tobrel
