// Line wrapping. The test is made once per piece: a piece that would make the line reach the
// column option starts a new line, so part lines hold at most columns - 1 characters, unless a
// single piece is longer than that by itself.
#include "mml/emitter.h"

#include <cstdint>

#include "mml/names.h"

namespace tobrel {

namespace {

void append(Converter& c, std::string_view piece) {
  if (!buffer_append(c.text, piece)) set_fault(c, FAULT_TEXT_LIMIT, c.event_at);
}

}  // namespace

void emit_piece(Converter& c, std::string_view piece) {
  // Pattern lines are never wrapped.
  if (c.part_index != PATTERN_SECTION &&
      (c.walk.force_break || reaches_column(c.walk.column, piece.size(), c.columns))) {
    char head[LINE_HEAD_SIZE];
    store_line_head(head, c.part_index);
    append(c, {head, sizeof head});
    c.walk.force_break = false;
    c.walk.column = COLUMN_AFTER_HEAD;
  }
  append(c, piece);
  c.walk.column += static_cast<std::int32_t>(piece.size());
}

}  // namespace tobrel
