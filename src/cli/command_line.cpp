// An argument is an option when it begins with "-" or "/", and only its second character counts:
// letters never combine, and the first argument that is not an option must be the last.
#include "cli/command_line.h"

#include <cstdio>
#include <limits>

namespace tobrel {

namespace {

int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 99;
}

bool is_space(char ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

}  // namespace

std::int32_t parse_columns(const char* text) {
  const char* p = text;
  while (is_space(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  // Accumulate the magnitude, stopping once it is past the 32-bit range.
  constexpr std::int64_t LIMIT = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (int d = digit_value(*p); d < base; d = digit_value(*++p)) {
    if (value <= LIMIT) value = value * base + d;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::optional<const char*> scan_arguments(Converter& c, int argc, const char* const* argv) {
  c.columns = DEFAULT_COLUMNS;
  c.ticks = false;
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    // An empty argument counts as an option without a letter.
    if (arg[0] != '\0' && arg[0] != '-' && arg[0] != '/') break;
    const char letter = arg[0] == '\0' ? '\0' : arg[1];
    if (letter == 'c') {
      c.columns = parse_columns(arg + 2);
    } else if (letter == 't') {
      c.ticks = true;
    } else {
      return std::nullopt;
    }
  }
  if (i != argc - 1) return std::nullopt;
  return argv[i];
}

int print_usage() {
  std::printf("Usage: tobrel [-tc] FILENAME.zek\n");
  std::printf("    -cCOLUMNS\twrap every COLUMNs (default: %d)\n", DEFAULT_COLUMNS);
  std::printf("    -t\t\tuse %%ticks instead of beats\n");
  return STATUS_USAGE;
}

}  // namespace tobrel
