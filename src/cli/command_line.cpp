// An argument is an option when it begins with "-" or "/", and only its second character counts:
// letters never combine, and the first argument that is not an option must be the last. "--" ends
// the options, and a last argument that is a path beginning with "/" is the file name.
#include "cli/command_line.h"

#include <cstring>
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

// A path such as /home/me/song.zek, taken for the file name when it is the last argument: an
// option never holds a second "/".
bool is_absolute_path(const char* arg) {
  return arg[0] == '/' && std::strchr(arg + 1, '/') != nullptr;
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

CommandLine scan_arguments(int argc, const char* const* argv) {
  CommandLine line;
  tobrel_default_options(&line.options);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    line.action = CommandLine::Action::version;
    return line;
  }
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      // Exactly one file name follows, whatever its first character.
      ++i;
      if (i != argc - 1 || argv[i][0] == '\0') return line;
      break;
    }
    if (i == argc - 1 && is_absolute_path(arg)) break;
    // An empty argument counts as an option without a letter.
    if (arg[0] != '\0' && arg[0] != '-' && arg[0] != '/') break;
    const char letter = arg[0] == '\0' ? '\0' : arg[1];
    if (letter == 'c') {
      line.options.columns = parse_columns(arg + 2);
    } else if (letter == 't') {
      line.options.ticks = 1;
    } else {
      return line;
    }
  }
  if (i != argc - 1) return line;
  line.action = CommandLine::Action::convert;
  line.file_name = argv[i];
  return line;
}

std::string usage_text() {
  tobrel_options defaults;
  tobrel_default_options(&defaults);
  return "Usage: tobrel [-tc] FILENAME.zek\n"
         "    -cCOLUMNS\twrap every COLUMNs (default: " +
         std::to_string(defaults.columns) +
         ")\n"
         "    -t\t\tuse %ticks instead of beats\n";
}

}  // namespace tobrel
