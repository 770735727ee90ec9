// The fresh bytes grow with realloc, so that on large texts the pages are moved, not copied, and
// the capacity not yet written to takes no memory. Repeats are resolved only when the text is read:
// a repeat may itself contain repeats, each of an earlier stretch, so the resolution always ends.
#include "core/text_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace tobrel {

namespace {

// A page: more than most streams' text takes, and small enough to come from the heap the C library
// starts with, so that a small song's heap needs no further call to the system.
constexpr std::size_t INITIAL_CAPACITY = std::size_t{1} << 12;

// Shorter repeats are copied: a copy this small costs less than the extra write that a reference
// makes when the text is printed, and keeps the list of repeats short.
constexpr std::size_t MIN_REFERENCED_REPEAT = std::size_t{1} << 14;

bool within_limit(const TextBuffer& b, std::size_t extra) {
  return extra <= MAX_STREAM_TEXT - buffer_size(b);
}

// Every change of the fresh bytes leaves SHORT_TEXT bytes of capacity after them: the full path
// reserves them, and the quick path stops SHORT_TEXT bytes short of the capacity, and one byte
// short of `kept`.
void update_quick_end(TextBuffer& b) {
  assert(b.capacity - b.fresh >= SHORT_TEXT);
  const std::size_t by_capacity = b.capacity - b.fresh - SHORT_TEXT;
  const std::size_t size = buffer_size(b);
  const std::size_t by_kept = size < b.kept ? b.kept - 1 - size : 0;
  b.quick_end = b.fresh + std::min({by_capacity, MAX_STREAM_TEXT - size, by_kept});
}

// Room for `extra` more fresh bytes. Running out of memory is not a fault of the song: it ends the
// conversion through the exception, which the library's interface turns into its status.
void reserve(TextBuffer& b, std::size_t extra) {
  const std::size_t needed = b.fresh + extra;
  if (needed <= b.capacity) return;
  std::size_t capacity = b.capacity == 0 ? INITIAL_CAPACITY : b.capacity;
  while (capacity < needed) capacity *= 2;
  char* grown = static_cast<char*>(std::realloc(b.data.get(), capacity));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(b.data.release());
  b.data.reset(grown);
  b.capacity = capacity;
}

// Hands the text from position `from` to `to` to `sink` in order, as stretches of fresh bytes.
template <class Sink>
void for_each_stretch(const TextBuffer& b, std::size_t from, std::size_t to, const Sink& sink) {
  auto next =
      std::upper_bound(b.repeats.begin(), b.repeats.end(), from,
                       [](std::size_t at, const TextRepeat& r) { return at < r.at + r.size; });
  while (from < to) {
    if (next != b.repeats.end() && next->at <= from) {
      const std::size_t end = std::min(to, next->at + next->size);
      for_each_stretch(b, next->source + (from - next->at), next->source + (end - next->at), sink);
      from = end;
      ++next;
      continue;
    }
    // Fresh bytes up to the next repeat, located by counting back from where that repeat stands
    // (or from the end of the text).
    const bool last = next == b.repeats.end();
    const std::size_t end = last ? to : std::min(to, next->at);
    const std::size_t fresh_end = last ? b.fresh : next->fresh_before;
    const std::size_t text_end = last ? buffer_size(b) : next->at;
    sink(b.data.get() + (fresh_end - (text_end - from)), end - from);
    from = end;
  }
}

// The copy of `size` bytes from `start` on, stored at the end of the text.
void store_copy(TextBuffer& b, std::size_t start, std::size_t size) {
  if (size >= MIN_REFERENCED_REPEAT) {
    b.repeats.push_back({buffer_size(b), size, start, b.fresh});
    b.repeated += size;
    return;
  }
  reserve(b, size + SHORT_TEXT);
  // The source lies wholly before the end of the text, so it cannot overlap the destination;
  // `fresh` moves on only after the copy, since the stretches are located by it.
  char* to = b.data.get() + b.fresh;
  for_each_stretch(b, start, start + size, [&to](const char* bytes, std::size_t n) {
    std::memcpy(to, bytes, n);
    to += n;
  });
  b.fresh += size;
}

}  // namespace

TextBuffer buffer_new(std::size_t kept) {
  TextBuffer b;
  b.kept = kept;
  reserve(b, INITIAL_CAPACITY);
  update_quick_end(b);
  return b;
}

void buffer_clear(TextBuffer& b) {
  b.fresh = 0;
  b.repeats.clear();
  b.repeated = 0;
  update_quick_end(b);
}

void buffer_keep(TextBuffer& b, const Output& out) {
  b.kept = out.room < MAX_STREAM_TEXT ? static_cast<std::size_t>(out.room) + 1 : SIZE_MAX;
  update_quick_end(b);
}

void buffer_write(TextBuffer& b, Output& out, std::string_view tail) {
  // Each stretch is held back until the next comes, so that the last is known.
  std::string_view last;
  for_each_stretch(b, 0, buffer_size(b), [&out, &last](const char* bytes, std::size_t n) {
    write_out(out, last);
    last = {bytes, n};
  });
  char* const fresh_end = b.data.get() + b.fresh;
  if (!last.empty() && last.data() + last.size() == fresh_end && tail.size() <= SHORT_TEXT) {
    if (!tail.empty()) std::memcpy(fresh_end, tail.data(), tail.size());
    write_out(out, {last.data(), last.size() + tail.size()});
  } else {
    write_out(out, last);
    write_out(out, tail);
  }
}

bool buffer_append_fully(TextBuffer& b, std::string_view piece) {
  if (buffer_full(b)) return false;
  // The bytes up to `kept` are appended first: the cap falls in this piece.
  const bool fills = piece.size() >= b.kept - buffer_size(b);
  if (fills) piece = piece.substr(0, b.kept - buffer_size(b));
  if (!fills && !within_limit(b, piece.size())) return false;
  // With room for a short text after it, so that the quick path goes on.
  reserve(b, piece.size() + SHORT_TEXT);
  if (!piece.empty()) std::memcpy(b.data.get() + b.fresh, piece.data(), piece.size());
  b.fresh += piece.size();
  update_quick_end(b);
  return !fills;
}

bool buffer_append_copy(TextBuffer& b, std::size_t start, std::size_t size) {
  // A source past the text written so far is a stretch of a text cleared since: the cache of
  // passes and the buffer were not reset together.
  assert(start <= buffer_size(b) && size <= buffer_size(b) - start);
  if (!within_limit(b, size) || size >= b.kept - std::min(b.kept, buffer_size(b))) return false;
  if (size > 0) store_copy(b, start, size);
  update_quick_end(b);
  return true;
}

}  // namespace tobrel
