// A length is written as the note value e that stands for 96 / e ticks when one gives it exactly;
// otherwise, and always with the ticks option, as a percent sign and the tick count.
#include "mml/length.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tobrel {

namespace {

// Every value written for a length up to 96 ticks has at most two digits.
struct BeatText {
  char text[3];
  std::uint8_t size;
};

constexpr BeatText beat_text(int length) {
  BeatText t{};
  int value = length;
  if (length == 0) return t;
  // The divisors come first: the search below would stop early for them (at 49 for 1 tick).
  if (TICKS_PER_WHOLE % length == 0) {
    value = TICKS_PER_WHOLE / length;
  } else {
    int e = 1;
    while (TICKS_PER_WHOLE / e > length) ++e;
    if (TICKS_PER_WHOLE / e == length) {
      value = e;
    } else {
      t.text[t.size++] = '%';
    }
  }
  if (value >= 10) t.text[t.size++] = static_cast<char>('0' + value / 10);
  t.text[t.size++] = static_cast<char>('0' + value % 10);
  return t;
}

// Every length of a whole note or less, worked out by the compiler: a note is written in a few
// instructions instead of a division and a search.
constexpr std::array<BeatText, TICKS_PER_WHOLE + 1> BEAT_TEXTS = [] {
  std::array<BeatText, TICKS_PER_WHOLE + 1> texts{};
  for (int length = 0; length <= TICKS_PER_WHOLE; ++length) texts[length] = beat_text(length);
  return texts;
}();

}  // namespace

static_assert(LENGTH_TEXT_SIZE >= 1 + std::numeric_limits<std::int32_t>::digits10 + 2 + 1,
              "the area holds the percent sign, any 32-bit number and the closing zero");

std::string_view format_length(bool ticks, std::int32_t length, char (&out)[LENGTH_TEXT_SIZE]) {
  // Only lengths of the table come from it; the area has room for every other length.
  if (ticks || length < 0 || length > TICKS_PER_WHOLE) {
    out[0] = '%';
    char* end = std::to_chars(out + 1, out + LENGTH_TEXT_SIZE - 1, length).ptr;
    *end = '\0';
    return {out, static_cast<std::size_t>(end - out)};
  }
  const BeatText& t = BEAT_TEXTS[static_cast<std::size_t>(length)];
  std::memcpy(out, t.text, sizeof t.text);
  out[t.size] = '\0';
  return {out, t.size};
}

}  // namespace tobrel
