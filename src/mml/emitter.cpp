// Line wrapping. The test is made once per piece: a piece that would make the line reach the
// column option starts a new line, so part lines hold at most columns - 1 characters, unless a
// single piece is longer than that by itself.
#include "mml/emitter.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "mml/names.h"

namespace tobrel {

namespace {

// A new line starts with a line feed, the part letter and a space: its text goes on in column 2.
constexpr std::size_t LINE_HEAD_SIZE = 3;
constexpr std::int32_t COLUMN_AFTER_HEAD = 2;

// The line feed and the head of the part's next line.
std::array<char, LINE_HEAD_SIZE> line_head(int part_index) {
  return {'\n', part_letter(part_index), ' '};
}

void append(Converter& c, std::string_view piece) {
  if (buffer_append(c.stream.text, piece)) return;
  const char* what = buffer_full(c.stream.text) ? TEXT_PASSES_CAP : FAULT_TEXT_LIMIT;
  set_fault(c.fault, what, c.stream.event_at);
}

// Breaks the line before a piece of `size` bytes when it does not fit on it.
void break_line_before(Converter& c, std::int64_t size) {
  if (size <= c.stream.line.room) return;
  const std::array<char, LINE_HEAD_SIZE> head = line_head(c.stream.part_index);
  if (c.stream.pieces != nullptr) [[unlikely]] {
    const std::uint64_t at = piece_position(c);
    append(c, {head.data(), head.size()});
    tell_pieces_since(c, at, NO_BYTE, {{PieceKind::line_end, 1}, {PieceKind::part_head, 2}});
    c.stream.pieces->after_head = piece_position(c);
  } else {
    append(c, {head.data(), head.size()});
  }
  c.stream.line.room = line_room(COLUMN_AFTER_HEAD, c.stream.line_columns);
}

}  // namespace

char* quick_place_after_break(StreamWalk& stream, std::size_t size) {
  if (static_cast<std::int64_t>(size) <= stream.line.room || stream.pieces != nullptr) {
    return nullptr;
  }
  char* const at = buffer_quick_place(stream.text, LINE_HEAD_SIZE + size);
  if (at == nullptr) return nullptr;
  const std::array<char, LINE_HEAD_SIZE> head = line_head(stream.part_index);
  std::memcpy(at, head.data(), head.size());
  buffer_commit(stream.text, LINE_HEAD_SIZE);
  stream.line.room = line_room(COLUMN_AFTER_HEAD, stream.line_columns);
  return at + LINE_HEAD_SIZE;
}

bool emit_stored_piece(Converter& c, const char* stored, std::size_t size) {
  ShortText piece;
  std::memcpy(piece.bytes, stored, SHORT_TEXT);
  piece.size = static_cast<std::uint8_t>(size);
  return emit_short_piece(c, piece);
}

bool emit_short_piece(Converter& c, const ShortText& t) {
  if (char* const at = quick_place_after_break(c.stream, t.size)) {
    std::memcpy(at, t.bytes, SHORT_TEXT);
    quick_commit(c.stream, t.size);
    return true;
  }
  const auto size = static_cast<std::int64_t>(t.size);
  break_line_before(c, size);
  // After the break the piece is stored whole like any short text, when the room at hand has it.
  if (!emit_quickly(c.stream, t)) {
    append(c, t.view());
    c.stream.line.room -= size;
  }
  return c.fault.what == nullptr;
}

void emit_piece(Converter& c, std::string_view piece) {
  const auto size = static_cast<std::int64_t>(piece.size());
  break_line_before(c, size);
  append(c, piece);
  c.stream.line.room -= size;
}

}  // namespace tobrel
