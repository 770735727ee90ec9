// Title bytes pass through unchanged but for the line feed, so a title cannot break its line.
#include "document/titles.h"

#include "core/reader.h"

namespace tobrel {

namespace {

void write_title_line(Output& out, std::string_view head, const std::string& title) {
  write_out(out, head);
  write_out(out, title);
  write_out(out, "\n");
}

}  // namespace

bool copy_title_text(Bytes image, Fault& fault, std::uint16_t offset, std::string& title) {
  title.clear();
  if (offset >= image.size()) {
    set_fault(fault, FAULT_TITLE_PAST_END, offset);
    return false;
  }
  for (std::uint32_t at = offset;;) {
    if (at == image.size()) {
      set_fault(fault, FAULT_TITLE_UNTERMINATED, offset);
      return false;
    }
    const std::uint8_t b = read_u8(image, fault, at);
    if (b == 0) return true;
    title.push_back(b == '\n' ? ';' : static_cast<char>(b));
  }
}

bool write_title_lines(Converter& c) {
  std::string first;
  std::string second;
  if (c.song.title != 0 && !copy_title_text(c.song.image, c.fault, c.song.title, first)) {
    c.fault.where = "the first title";
    return false;
  }
  if (c.song.title2 != 0 && !copy_title_text(c.song.image, c.fault, c.song.title2, second)) {
    c.fault.where = "the second title";
    return false;
  }
  if (c.song.title != 0) write_title_line(c.out, "#Title ", first);
  if (c.song.title2 != 0) write_title_line(c.out, "#Title2 ", second);
  return !c.out.stopped;
}

}  // namespace tobrel
