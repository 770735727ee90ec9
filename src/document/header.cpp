// The header begins with the part count N; when that byte is 0 the count is in the next byte.
// N words of part starts follow, then the pattern table and the two title offsets.
#include "document/header.h"

#include "core/reader.h"

namespace tobrel {

bool read_header(Converter& c) {
  std::uint32_t at = 0;
  int count = read_u8(c.song.image, c.fault, at);
  if (count == 0) count = read_u8(c.song.image, c.fault, at);
  c.song.part_count = count;
  c.song.part_starts.assign(static_cast<std::size_t>(count), 0);
  for (std::uint16_t& start : c.song.part_starts) start = read_u16(c.song.image, c.fault, at);
  c.song.pattern_table = read_u16(c.song.image, c.fault, at);
  c.song.title = read_u16(c.song.image, c.fault, at);
  c.song.title2 = read_u16(c.song.image, c.fault, at);
  if (c.fault.what == nullptr) return true;
  c.fault.where = "the header";
  return false;
}

}  // namespace tobrel
