// The text buffer grows with realloc, so that on large texts the pages are moved, not copied, and
// the capacity not yet written to takes no memory.
#include "mml/text_buffer.h"

#include <cstring>

namespace tobrel {

namespace {

constexpr std::size_t INITIAL_CAPACITY = std::size_t{1} << 16;

bool reserve(TextBuffer& b, std::size_t extra) {
  if (extra > MAX_STREAM_TEXT - b.size) return false;
  const std::size_t needed = b.size + extra;
  if (needed <= b.capacity) return true;
  std::size_t capacity = b.capacity == 0 ? INITIAL_CAPACITY : b.capacity;
  while (capacity < needed) capacity *= 2;
  char* grown = static_cast<char*>(std::realloc(b.data.get(), capacity));
  if (grown == nullptr) return false;
  static_cast<void>(b.data.release());
  b.data.reset(grown);
  b.capacity = capacity;
  return true;
}

}  // namespace

TextBuffer buffer_new() {
  TextBuffer b;
  reserve(b, INITIAL_CAPACITY);
  return b;
}

void buffer_free(TextBuffer& b) {
  b = TextBuffer{};
}

void buffer_clear(TextBuffer& b) {
  b.size = 0;
}

std::string_view buffer_text(const TextBuffer& b) {
  return {b.data.get(), b.size};
}

bool buffer_append(TextBuffer& b, std::string_view piece) {
  if (!reserve(b, piece.size())) return false;
  if (!piece.empty()) std::memcpy(b.data.get() + b.size, piece.data(), piece.size());
  b.size += piece.size();
  return true;
}

bool buffer_append_copy(TextBuffer& b, std::size_t start, std::size_t size) {
  if (!reserve(b, size)) return false;
  // The source lies wholly before the end of the text, so it cannot overlap the destination.
  if (size != 0) std::memcpy(b.data.get() + b.size, b.data.get() + start, size);
  b.size += size;
  return true;
}

}  // namespace tobrel
