// Length notation: a tick count as an MML note value, or as "%" and the ticks.
#pragma once

#include <array>
#include <cstdint>

namespace tobrel {

inline constexpr int TICKS_PER_WHOLE = 96;

// The bar position `length` ticks after `pos`, both of them not negative.
constexpr std::int64_t bar_position_after(std::int64_t pos, std::int64_t length) {
  const std::int64_t after = pos + length;
  // Only a note longer than a bar needs the division. Whether one ends a bar or crosses into the
  // next is seldom predictable, and costs one subtraction and a choice without a branch.
  if (after >= 2 * std::int64_t{TICKS_PER_WHOLE}) return after % TICKS_PER_WHOLE;
  const std::int64_t next_bar = after - TICKS_PER_WHOLE;
  return after >= TICKS_PER_WHOLE ? next_bar : after;
}

// The longest length a stream can hold: a long length byte with 0x7E after it.
inline constexpr int MAX_STREAM_LENGTH = 382;

// The text of one length, at most a percent sign and three digits, with room for a tie mark after
// it: eight bytes, stored whole with one store.
struct LengthText {
  char text[7];
  std::uint8_t size;
};

// The text of `length` ticks with the note value e that stands for 96 / e ticks when one gives it
// exactly, else (and with `ticks`) a percent sign and the ticks.
constexpr LengthText length_text(bool ticks, int length) {
  LengthText t{};
  int value = length;
  if (length == 0 && !ticks) return t;
  if (ticks || length > TICKS_PER_WHOLE) {
    t.text[t.size++] = '%';
  } else if (TICKS_PER_WHOLE % length == 0) {
    // The divisors come first: the search below would stop early for them (at 49 for 1 tick).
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
  if (value >= 100) t.text[t.size++] = static_cast<char>('0' + value / 100);
  if (value >= 10) t.text[t.size++] = static_cast<char>('0' + value / 10 % 10);
  t.text[t.size++] = static_cast<char>('0' + value % 10);
  return t;
}

// Every length a stream can hold, in both forms, worked out by the compiler: a note's length is a
// look-up instead of a division and a search. Indexed by the ticks flag, then the length.
inline constexpr std::array<std::array<LengthText, MAX_STREAM_LENGTH + 1>, 2> LENGTH_TEXTS = [] {
  std::array<std::array<LengthText, MAX_STREAM_LENGTH + 1>, 2> texts{};
  for (int length = 0; length <= MAX_STREAM_LENGTH; ++length) {
    texts[0][static_cast<std::size_t>(length)] = length_text(false, length);
    texts[1][static_cast<std::size_t>(length)] = length_text(true, length);
  }
  return texts;
}();

}  // namespace tobrel
