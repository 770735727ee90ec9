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

#include "core/fault_words.h"
#include "core/output.h"

namespace tobrel {

// A stream whose text would grow past this is a fault of the song: a few calls nested in each
// other can stand for an endless text.
inline constexpr std::size_t MAX_STREAM_TEXT = std::size_t{1} << 28;

inline constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;
static_assert(MAX_STREAM_TEXT % MEBIBYTE == 0, "the limit's words name it in MiB");
inline constexpr FaultWords TEXT_LIMIT_WORDS =
    words_with_number("text of the stream longer than ", MAX_STREAM_TEXT / MEBIBYTE, " MiB");
inline constexpr const char* FAULT_TEXT_LIMIT = TEXT_LIMIT_WORDS.text;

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
  std::size_t repeated = 0;         // bytes of the text in repeats
  // With a cap on the output, the text that reaches `kept` bytes has passed it: the buffer is full,
  // holds those bytes and takes no more. The quick path stops short of `kept`, so that the full
  // path finds the text full.
  std::size_t kept = SIZE_MAX;
  // Short texts may take the fresh bytes up to here before the full path has to grow the buffer
  // or check the limits: quick_end + SHORT_TEXT <= capacity, and the text stays below `kept` and
  // reaches at most MAX_STREAM_TEXT with them.
  std::size_t quick_end = 0;
};

// The size of the whole text, fresh bytes and repeats.
inline std::size_t buffer_size(const TextBuffer& b) {
  return b.fresh + b.repeated;
}

// Whether the text has reached `kept`, which ends its walk.
inline bool buffer_full(const TextBuffer& b) {
  return buffer_size(b) >= b.kept;
}

// A text short enough to be copied with one store of a fixed size: the pieces written most often
// (notes, octave marks, bar spaces) are built in one and appended without counting their bytes.
inline constexpr std::size_t SHORT_TEXT = 16;
struct ShortText {
  char bytes[SHORT_TEXT];
  std::uint8_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

// The room at hand for short texts: where the next goes, and how many bytes may follow there
// before the full path has to decide (grow the buffer, or find the limit passed). A buffer from
// buffer_new keeps SHORT_TEXT bytes of capacity past the room, so SHORT_TEXT bytes may be stored
// at any place within it, its end included; only buffer_commit makes them text.
struct QuickRoom {
  char* at;
  std::size_t size;
};

inline QuickRoom buffer_quick_room(TextBuffer& b) {
  return {b.data.get() + b.fresh, b.quick_end - b.fresh};
}

// Where `n` bytes go on the quick path, or nullptr when they do not fit in the room at hand.
inline char* buffer_quick_place(TextBuffer& b, std::size_t n) {
  const QuickRoom room = buffer_quick_room(b);
  return n <= room.size ? room.at : nullptr;
}

inline void buffer_commit(TextBuffer& b, std::size_t n) {
  b.fresh += n;
}

// A buffer whose texts are full at `kept` bytes.
TextBuffer buffer_new(std::size_t kept = SIZE_MAX);
void buffer_clear(TextBuffer& b);
// Sets where the texts from now on are full, for the room the output has left.
void buffer_keep(TextBuffer& b, const Output& out);

// Writes the text to `out`, then `tail` (such as a line end), until it asks to stop. A tail of up
// to SHORT_TEXT bytes goes out in one call with the text's last stretch when that is of fresh
// bytes: it is stored in the room that every buffer keeps after them, and stays no text.
void buffer_write(TextBuffer& b, Output& out, std::string_view tail = {});

// The full path of buffer_append: grows the buffer, or finds a limit reached.
bool buffer_append_fully(TextBuffer& b, std::string_view piece);

// Appends the bytes; returns false when the text would pass MAX_STREAM_TEXT, appending nothing,
// or when it reaches `kept`, appending the bytes up to it (buffer_full tells which). Throws
// std::bad_alloc when memory runs out.
inline bool buffer_append(TextBuffer& b, std::string_view piece) {
  char* at = buffer_quick_place(b, piece.size());
  if (at == nullptr) return buffer_append_fully(b, piece);
  if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
  buffer_commit(b, piece.size());
  return true;
}

// Appends a repeat of `size` bytes of the buffer's own text from `start`, which must lie wholly
// before its end (checked in builds with assertions); returns false, appending nothing, when the
// text would pass MAX_STREAM_TEXT or reach `kept`: the walk then writes those bytes itself.
bool buffer_append_copy(TextBuffer& b, std::size_t start, std::size_t size);

}  // namespace tobrel
