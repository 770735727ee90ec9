// Length notation: a tick count as an MML note value, or as "%" and the ticks.
#pragma once

#include <cstdint>
#include <string_view>

namespace tobrel {

inline constexpr int TICKS_PER_WHOLE = 96;

// A percent sign and any 32-bit number, zero-terminated; callers pass an area of this size.
inline constexpr int LENGTH_TEXT_SIZE = 16;

// Writes the text for `length` ticks, zero-terminated, into `out` and returns it: in tick form
// with the ticks option, and for every length that is not one of a whole note or less.
std::string_view format_length(bool ticks, std::int32_t length, char (&out)[LENGTH_TEXT_SIZE]);

}  // namespace tobrel
