// The pieces of the text, kept only when the caller asks for them: for each, where it starts in
// the document's text, its kind and the offset of the song's byte that made it. They are told
// where the text is written, and each piece ends where the next begins.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tobrel {

// The order is that of the interface's enum, whose names the library gives.
enum class PieceKind : std::uint8_t {
  title,
  pattern_head,
  part_head,
  note,
  rest,
  length,
  tie,
  octave,
  command,
  loop,
  brace,
  loop_point,
  pattern_call,
  space,
  line_end,
};
inline constexpr int PIECE_KIND_COUNT = static_cast<int>(PieceKind::line_end) + 1;

// The most bytes of text that pieces can tell: their starts are 32 bits wide.
inline constexpr std::uint64_t MAX_PIECED_TEXT = UINT32_MAX;

// The offset of pieces that no byte of the song made: heads and line ends.
inline constexpr std::int32_t NO_BYTE = -1;

// The three arrays of the caller's, one entry a piece, grown together with realloc.
struct PieceArrays {
  std::uint32_t* start = nullptr;
  std::int32_t* offset = nullptr;
  std::uint8_t* kind = nullptr;
  std::size_t capacity = 0;
  std::size_t count = 0;
};

// The pieces of the text handed over come first; those of the stream being walked follow, and
// are dropped when its walk starts again. A stream's pieces are told by where they stand in its
// text, which starts at `base` in the document.
struct PieceLog {
  PieceArrays arrays;
  std::size_t committed = 0;
  std::uint64_t base = 0;
  // The output's room when the conversion began: what it has used since is the text handed over.
  std::uint64_t room_at_start = 0;
  // Where the last piece that the line emitter wrote after a line head starts, in the document.
  std::uint64_t after_head = 0;
};

// The full path of piece_add: grows the arrays, then adds the piece.
void piece_add_fully(PieceLog& log, std::uint64_t start, PieceKind kind, std::int32_t offset);

// Adds a piece; throws std::bad_alloc when memory runs out. Starts past 32 bits are never added:
// a text with pieces is capped below them.
inline void piece_add(PieceLog& log, std::uint64_t start, PieceKind kind, std::int32_t offset) {
  PieceArrays& a = log.arrays;
  if (a.count == a.capacity || start > MAX_PIECED_TEXT) {
    piece_add_fully(log, start, kind, offset);
    return;
  }
  a.start[a.count] = static_cast<std::uint32_t>(start);
  a.offset[a.count] = offset;
  a.kind[a.count] = static_cast<std::uint8_t>(kind);
  ++a.count;
}

// `size` bytes of the text of one kind.
struct PieceSpan {
  PieceKind kind;
  std::size_t size;
};

// Adds the pieces of the spans, in order from `start`, all made by the song's byte at `offset`; a
// span of no bytes is no piece. Where the arrays have room for them all and they start within 32
// bits, each span is stored whether it has bytes or not, and counted only when it has: a note's
// spans of no bytes (the octave mark, the tie) cost no branch. The offset, the same for them all,
// goes into as many entries as there are spans at once, with the few wide stores that the
// compiler makes of the loop. The count of spans is the compiler's, and the code inline, so that
// the stores are laid out one after the other with the spans' sizes and kinds as the caller has
// them.
template <std::size_t N>
[[gnu::always_inline]] inline void piece_add_spans(PieceLog& log, std::uint64_t start,
                                                   std::int32_t offset,
                                                   const PieceSpan (&spans)[N]) {
  PieceArrays& a = log.arrays;
  std::uint64_t end = start;
  for (const PieceSpan& span : spans) end += span.size;
  if (N > a.capacity - a.count || end > MAX_PIECED_TEXT) [[unlikely]] {
    for (const PieceSpan& span : spans) {
      if (span.size > 0) piece_add(log, start, span.kind, offset);
      start += span.size;
    }
    return;
  }
  // The arrays are read once: a store of a kind could change them as far as the compiler knows.
  std::uint32_t* const starts = a.start;
  std::int32_t* const offsets = a.offset;
  std::uint8_t* const kinds = a.kind;
  std::size_t n = a.count;
  for (std::size_t k = 0; k < N; ++k) offsets[n + k] = offset;
  for (const PieceSpan& span : spans) {
    starts[n] = static_cast<std::uint32_t>(start);
    kinds[n] = static_cast<std::uint8_t>(span.kind);
    n += span.size > 0 ? 1 : 0;
    start += span.size;
  }
  a.count = n;
}

// Adds again, moved to start at `to`, the pieces of the stream that start from `from` on and
// before `from + size`: the pieces of a stretch of text that is copied.
void piece_copy(PieceLog& log, std::uint64_t from, std::uint64_t size, std::uint64_t to);

// Every piece so far belongs to text handed over; the next stream's text starts at `written`.
inline void piece_commit(PieceLog& log, std::uint64_t written) {
  log.committed = log.arrays.count;
  log.base = written;
}

// Drops the pieces of the stream being walked, which walks again.
inline void piece_drop_stream(PieceLog& log) {
  log.arrays.count = log.committed;
  log.after_head = 0;
}

}  // namespace tobrel
