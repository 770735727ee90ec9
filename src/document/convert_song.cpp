// The whole document: the header and title lines first, then the pattern section and the parts.
#include "document/convert_song.h"

#include "core/converter.h"
#include "document/header.h"
#include "document/sections.h"
#include "document/titles.h"

namespace tobrel {

int convert_song(Converter& c) {
  if (!read_header(c) || !write_title_lines(c)) return STATUS_MALFORMED;
  c.text = buffer_new();
  if (!write_pattern_section(c)) return STATUS_MALFORMED;
  for (int i = 0; i < c.part_count; ++i) {
    if (c.part_starts[static_cast<std::size_t>(i)] == 0) continue;
    if (!write_part_block(c, i)) return STATUS_MALFORMED;
  }
  return STATUS_OK;
}

}  // namespace tobrel
