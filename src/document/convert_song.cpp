// The whole document: the header and title lines first, then the pattern section and the parts.
#include "document/convert_song.h"

#include <cstddef>
#include <cstdint>

#include "document/header.h"
#include "document/sections.h"
#include "document/titles.h"

namespace tobrel {

namespace {

// A section stops early for a fault of the song or because the output asked to stop.
Status stopped_early(const Output& out) {
  return out.stopped ? Status::stopped : Status::malformed;
}

}  // namespace

Status convert_song(Converter& c) {
  LoopGuess guess;
  if (!read_header(c) || !write_title_lines(c)) return stopped_early(c.out);
  c.stream.text = buffer_new();
  buffer_keep(c.stream.text, c.out);
  if (!write_pattern_section(c)) return stopped_early(c.out);
  for (int i = 0; i < c.song.part_count; ++i) {
    if (c.song.part_starts[static_cast<std::size_t>(i)] == 0) continue;
    if (!write_part_block(c, guess, i)) return stopped_early(c.out);
  }
  return Status::ok;
}

}  // namespace tobrel
