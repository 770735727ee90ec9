// The layout of a fuzzer input: one byte of options, then the bytes of the song file. The tests
// write every song they convert in this layout, so that their songs seed the fuzzer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tobrel::fuzzing {

// Wrap columns worth trying: the default; 0, 2 and a negative one, which break before the line
// head itself; 3, which leaves the head alone on the first line; narrow ones; and one wide enough
// that nothing wraps.
inline constexpr std::array<std::int32_t, 8> COLUMNS = {78, 0, 2, 3, 12, -5, 40, 1000};

// Bit 0 is the ticks option; the next bits pick the column.
inline constexpr std::uint8_t TICKS_BIT = 1;

struct Options {
  std::int32_t columns;
  bool ticks;
};

inline Options decode_options(std::uint8_t byte) {
  return {COLUMNS[static_cast<std::size_t>(byte >> 1) % COLUMNS.size()], (byte & TICKS_BIT) != 0};
}

// A column that is not in the table is taken as the default.
inline std::uint8_t encode_options(std::int32_t columns, bool ticks) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
    if (COLUMNS[i] == columns) index = i;
  }
  return static_cast<std::uint8_t>((index << 1) | (ticks ? TICKS_BIT : 0));
}

}  // namespace tobrel::fuzzing
