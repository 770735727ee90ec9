// The line emitter: every piece of MML text of a stream goes through `emit`, which wraps part
// lines at the column option and starts every continuation line with the part letter.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "core/converter.h"

namespace tobrel {

// A part of a piece of text is a text or a number, written in decimal; nothing else makes one, so
// a character array has to say how long it is, and a character or a truth value is not taken for
// a number.
template <class T>
concept PiecePart = std::same_as<T, std::string_view> ||
    (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
     sizeof(T) <= sizeof(std::int32_t));

namespace piece_parts {

// A sign and digits10 + 1 digits: the room of any number part.
inline constexpr std::size_t NUMBER_ROOM = std::numeric_limits<std::int32_t>::digits10 + 2;

template <PiecePart Part>
std::size_t room(const Part& part) {
  if constexpr (std::integral<Part>) {
    return NUMBER_ROOM;
  } else {
    return part.size();
  }
}

// The decimal text of every value of a byte, signed or not: most numbers of the text are a
// command's operand byte. Stored whole with one store; the first `size` bytes show.
struct ByteDecimal {
  char text[4];
  std::uint8_t size;
};

inline constexpr int LOWEST_BYTE_VALUE = std::numeric_limits<std::int8_t>::min();
inline constexpr std::array<ByteDecimal, UINT8_MAX - LOWEST_BYTE_VALUE + 1> BYTE_DECIMALS = [] {
  std::array<ByteDecimal, UINT8_MAX - LOWEST_BYTE_VALUE + 1> decimals{};
  for (int value = LOWEST_BYTE_VALUE; value <= UINT8_MAX; ++value) {
    ByteDecimal& d = decimals[static_cast<std::size_t>(value - LOWEST_BYTE_VALUE)];
    if (value < 0) d.text[d.size++] = '-';
    const int magnitude = value < 0 ? -value : value;
    for (int unit = 100; unit > 1; unit /= 10) {
      if (magnitude >= unit) d.text[d.size++] = static_cast<char>('0' + magnitude / unit % 10);
    }
    d.text[d.size++] = static_cast<char>('0' + magnitude % 10);
  }
  return decimals;
}();

// Writes the part at `at`, which has room(part) bytes free, so that the conversion of a number
// cannot fail; returns the end of what it wrote.
template <PiecePart Part>
char* put(char* at, const Part& part) {
  if constexpr (std::integral<Part> && sizeof(Part) == 1) {
    static_assert(sizeof ByteDecimal::text <= NUMBER_ROOM);
    const ByteDecimal& d = BYTE_DECIMALS[static_cast<std::size_t>(part - LOWEST_BYTE_VALUE)];
    std::memcpy(at, d.text, sizeof d.text);
    return at + d.size;
  } else if constexpr (std::integral<Part>) {
    return std::to_chars(at, at + NUMBER_ROOM, static_cast<std::int32_t>(part)).ptr;
  } else {
    return at + part.copy(at, part.size());
  }
}

// The parts one after the other in `area`, which has room for them all.
template <PiecePart... Parts>
std::string_view join(char* area, const Parts&... parts) {
  char* end = area;
  ((end = put(end, parts)), ...);
  return {area, static_cast<std::size_t>(end - area)};
}

}  // namespace piece_parts

// The next piece of part text starts a new line; the pattern section's lines are never broken.
inline void request_line_break(StreamWalk& stream) {
  if (stream.part_index != PATTERN_SECTION) stream.line.room = BREAK_DUE;
}

// Appends one piece of text, breaking the line before it when it is due. A piece is never split.
void emit_piece(Converter& c, std::string_view piece);

// Where the stream's next text goes in the document; only where the caller asked for pieces.
inline std::uint64_t piece_position(const Converter& c) {
  return c.stream.pieces->base + buffer_size(c.stream.text);
}

// Tells the pieces of the text written since `at`, made by the song's byte at `offset`: the
// spans in order, the first of them where that text starts (after the line head that the emitter
// wrote and told, if any); a span of no bytes is no piece.
template <std::size_t N>
[[gnu::always_inline]] inline void tell_pieces_since(Converter& c, std::uint64_t at,
                                                     std::int32_t offset,
                                                     const PieceSpan (&spans)[N]) {
  PieceLog& log = *c.stream.pieces;
  piece_add_spans(log, std::max(at, log.after_head), offset, spans);
}

// Where `size` bytes, at most SHORT_TEXT, go on the quick path: when no line break is due before
// them and the buffer has room at hand, one comparison for each; else nullptr, for emit_piece to
// decide. The writer stores them there and counts them with quick_commit.
inline char* quick_place(StreamWalk& stream, std::size_t size) {
  if (static_cast<std::int64_t>(size) > stream.line.room) return nullptr;
  return buffer_quick_place(stream.text, size);
}

inline void quick_commit(StreamWalk& stream, std::size_t size) {
  buffer_commit(stream.text, size);
  stream.line.room -= static_cast<std::int64_t>(size);
}

// Where `size` bytes, at most SHORT_TEXT, that do not fit on the line go on the quick path: after
// the line break, which is written at once, when the room at hand has the break and the bytes.
// Else nullptr, with nothing written, for emit_piece to decide; always where pieces are told, so
// that the line head is told where it is written. The writer stores them there and counts them with
// quick_commit.
[[gnu::noinline]] char* quick_place_after_break(StreamWalk& stream, std::size_t size);

// Appends a short text on the quick path; returns false, appending nothing, when it is not open.
inline bool emit_quickly(StreamWalk& stream, const ShortText& t) {
  char* at = quick_place(stream, t.size);
  if (at == nullptr) return false;
  std::memcpy(at, t.bytes, SHORT_TEXT);
  quick_commit(stream, t.size);
  return true;
}

// The `size` bytes stored at `stored`, in the room at hand, as one piece through emit_piece: they
// are copied out first, since the line head and the growing buffer may take their place.
[[gnu::noinline]] bool emit_stored_piece(Converter& c, const char* stored, std::size_t size);

// Makes the `size` bytes, at most SHORT_TEXT, that a writer stored at the room at hand one piece:
// at once when they fit there and on the line, else through emit_piece. A short piece is stored
// there straight away rather than built apart and copied, which would wait for its bytes.
// Returns false when the text passes its limit, with the fault recorded.
inline bool emit_stored(Converter& c, std::size_t size) {
  StreamWalk& s = c.stream;
  const QuickRoom room = buffer_quick_room(s.text);
  if (static_cast<std::int64_t>(size) <= s.line.room && size <= room.size) [[likely]] {
    quick_commit(s, size);
    return true;
  }
  return emit_stored_piece(c, room.at, size);
}

// emit_piece for a short text, which is copied with stores of a fixed size. Returns false when
// the text passes its limit, with the fault recorded.
[[gnu::noinline]] bool emit_short_piece(Converter& c, const ShortText& t);

// A piece built whole as a short text, by the writers of the most frequent pieces. Returns false
// when the text passes its limit, with the fault recorded.
inline bool emit(Converter& c, const ShortText& t) {
  if (!c.stream.writes_text || emit_quickly(c.stream, t)) return true;
  return emit_short_piece(c, t);
}

// A piece made of its parts, such as emit(c, "T"sv, tempo), of any length: the few short parts of
// every command's piece are joined in the room at hand, and take the quick path of a short text.
// Returns false when the text passes its limit, with the fault recorded.
template <PiecePart... Parts>
bool emit(Converter& c, const Parts&... parts) {
  if (!c.stream.writes_text) return true;
  constexpr std::size_t SCRATCH = 64;
  const std::size_t room = (piece_parts::room(parts) + ... + 0);
  if (room <= SHORT_TEXT) {
    return emit_stored(c, piece_parts::join(buffer_quick_room(c.stream.text).at, parts...).size());
  }
  if (room <= SCRATCH) {
    char scratch[SCRATCH];
    emit_piece(c, piece_parts::join(scratch, parts...));
  } else {
    std::string area(room, '\0');
    emit_piece(c, piece_parts::join(area.data(), parts...));
  }
  return c.fault.what == nullptr;
}

// Runs `write` and tells the piece it wrote: told's path where the caller asked for pieces, out
// of line, so that the writers' code stays small without them.
template <class Write>
[[gnu::noinline]] bool write_telling(Converter& c, PieceKind kind, std::int32_t offset,
                                     const Write& write) {
  const std::uint64_t at = piece_position(c);
  const bool goes_on = write();
  const std::uint64_t size = piece_position(c) - at;
  if (c.stream.writes_text && size > 0) {
    tell_pieces_since(c, at, offset, {{kind, static_cast<std::size_t>(size)}});
  }
  return goes_on;
}

// Runs `write`, which writes one piece of the kind `kind`, made by the song's byte at `offset`,
// and tells that piece where the caller asked for pieces. A text that reaches the cap is written
// up to it: its piece is told too.
template <class Write>
[[gnu::always_inline]] inline bool told(Converter& c, PieceKind kind, std::int32_t offset,
                                        const Write& write) {
  if (c.stream.pieces == nullptr) [[likely]] {
    return write();
  }
  return write_telling(c, kind, offset, write);
}

// Emits like emit, telling the piece.
template <class... Parts>
[[gnu::always_inline]] inline bool emit_as(Converter& c, PieceKind kind, std::int32_t offset,
                                           const Parts&... parts) {
  return told(c, kind, offset, [&] { return emit(c, parts...); });
}

}  // namespace tobrel
