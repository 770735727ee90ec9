// Lengths that no stream holds: a negative one, or one past the longest length byte.
#include "mml/length.h"

#include <charconv>
#include <limits>

namespace tobrel {

static_assert(LENGTH_TEXT_SIZE >= 1 + std::numeric_limits<std::int32_t>::digits10 + 2 + 1,
              "the area holds the percent sign, any 32-bit number and the closing zero");

std::string_view format_other_length(std::int32_t length, char (&out)[LENGTH_TEXT_SIZE]) {
  out[0] = '%';
  char* end = std::to_chars(out + 1, out + LENGTH_TEXT_SIZE - 1, length).ptr;
  *end = '\0';
  return {out, static_cast<std::size_t>(end - out)};
}

}  // namespace tobrel
