// A length is written as the note value e that stands for 96 / e ticks when one gives it exactly;
// otherwise, and always with the ticks option, as a percent sign and the tick count.
#include "mml/length.h"

#include <charconv>

namespace tobrel {

namespace {

std::string_view write_number(char (&out)[LENGTH_TEXT_SIZE], bool percent, int value) {
  char* p = out;
  if (percent) *p++ = '%';
  p = std::to_chars(p, out + LENGTH_TEXT_SIZE - 1, value).ptr;
  *p = '\0';
  return {out, static_cast<std::size_t>(p - out)};
}

}  // namespace

std::string_view format_length(const Converter& c, int length, char (&out)[LENGTH_TEXT_SIZE]) {
  if (length > TICKS_PER_WHOLE || c.ticks) return write_number(out, true, length);
  if (length == 0) {
    out[0] = '\0';
    return {out, 0};
  }
  // The divisors come first: the search below would stop early for them (at 49 for 1 tick).
  if (TICKS_PER_WHOLE % length == 0) return write_number(out, false, TICKS_PER_WHOLE / length);
  int e = 1;
  while (TICKS_PER_WHOLE / e > length) ++e;
  if (TICKS_PER_WHOLE / e == length) return write_number(out, false, e);
  return write_number(out, true, length);
}

}  // namespace tobrel
