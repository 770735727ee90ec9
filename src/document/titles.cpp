// Title bytes pass through unchanged but for the line feed, so a title cannot break its line.
#include "document/titles.h"

#include "core/reader.h"

namespace tobrel {

namespace {

// The head and the text are one piece, made by the title's first byte.
void write_title_line(Converter& c, std::string_view head, std::uint16_t offset,
                      const std::string& title) {
  write_piece_out(c, head, PieceKind::title, offset);
  write_out(c.out, title);
  write_piece_out(c, "\n", PieceKind::line_end, NO_BYTE);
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
  if (c.song.title != 0) write_title_line(c, "#Title ", c.song.title, first);
  if (c.song.title2 != 0) write_title_line(c, "#Title2 ", c.song.title2, second);
  return !c.out.stopped;
}

}  // namespace tobrel
