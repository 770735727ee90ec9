// The command line: options, the file name and the usage text.
#pragma once

#include <cstdint>
#include <optional>

#include "core/converter.h"

namespace tobrel {

inline constexpr int STATUS_USAGE = -1;
inline constexpr int DEFAULT_COLUMNS = 78;

// Sets the options in `c` and returns the file name, or nothing when the usage text is due.
std::optional<const char*> scan_arguments(Converter& c, int argc, const char* const* argv);

// The number of the column option: base from its prefix, held to the signed 32-bit range.
std::int32_t parse_columns(const char* text);

int print_usage();

}  // namespace tobrel
