// Length notation: a tick count as an MML note value, or as "%" and the ticks.
#pragma once

#include <string_view>

#include "core/converter.h"

namespace tobrel {

inline constexpr int TICKS_PER_WHOLE = 96;

// At most a percent sign and three digits; callers pass an area of this size.
inline constexpr int LENGTH_TEXT_SIZE = 16;

// Writes the text for `length` ticks, zero-terminated, into `out` and returns it.
std::string_view format_length(const Converter& c, int length, char (&out)[LENGTH_TEXT_SIZE]);

}  // namespace tobrel
