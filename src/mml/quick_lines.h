// Line breaks on the quick path of the walk: the pieces of a note that does not fit on the line,
// taken one by one as the emitter takes them, with the state they need kept apart from the state
// that the quick loop holds in registers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/converter.h"
#include "core/text_buffer.h"
#include "mml/emitter.h"

namespace tobrel {

// What a note that has to break the line needs, kept apart from the state that the loop holds in
// registers: the end of the room at hand, the column at a place of the text, and the record, for
// its column option and part.
struct QuickLines {
  char* room_end;
  const char* from;
  std::int64_t column;
  const Converter* converter;
};

// The end of the text that fits on the line from `at`, in column `column`, and in the room at hand.
inline char* quick_limit(const QuickLines& lines, char* at, std::int64_t column) {
  const std::int64_t fits = line_room(column, lines.converter->columns);
  return at + std::clamp<std::int64_t>(fits, 0, lines.room_end - at);
}

// The text after a note taken on new lines: where it ends and how far the line goes.
struct QuickText {
  char* out;
  char* limit;
};

// Takes the pieces stored at `out`, of the sizes given (0 for none), one by one, as the emitter
// takes them: a piece that would make the line reach the column option starts a new line. Returns
// a null `out`, taking nothing, when they do not fit in the room at hand with their line heads,
// and in the pattern section, whose lines are not wrapped.
[[gnu::noinline]] inline QuickText put_on_lines(QuickLines& lines, char* out, std::size_t first,
                                                std::size_t second, std::size_t third) {
  const Converter& c = *lines.converter;
  if (c.part_index == PATTERN_SECTION) return {};
  const std::array<std::size_t, 3> pieces = {first, second, third};
  const std::int64_t column_at_out = lines.column + (out - lines.from);
  std::int64_t column = column_at_out;
  std::int64_t size = 0;
  for (const std::size_t piece : pieces) {
    if (piece != 0 && reaches_column(column, piece, c.columns)) {
      size += LINE_HEAD_SIZE;
      column = COLUMN_AFTER_HEAD;
    }
    size += static_cast<std::int64_t>(piece);
    column += static_cast<std::int64_t>(piece);
  }
  if (size > lines.room_end - out) return {};
  // The pieces move apart for the heads: each is copied whole from a copy of what was stored.
  char stored[2 * SHORT_TEXT] = {};
  std::memcpy(stored, out, SHORT_TEXT);
  const char* from = stored;
  column = column_at_out;
  for (const std::size_t piece : pieces) {
    if (piece != 0 && reaches_column(column, piece, c.columns)) {
      store_line_head(out, c.part_index);
      out += LINE_HEAD_SIZE;
      lines.from = out;
      lines.column = column = COLUMN_AFTER_HEAD;
    }
    std::memcpy(out, from, SHORT_TEXT);
    out += piece;
    from += piece;
    column += static_cast<std::int64_t>(piece);
  }
  return {out, quick_limit(lines, out, column)};
}

}  // namespace tobrel
