// The command line: options, the file name and the usage text.
#pragma once

#include <cstdint>
#include <string>

#include "tobrel/tobrel.h"

namespace tobrel {

// What the command line asks for.
struct CommandLine {
  enum class Action { convert, usage, version };
  Action action = Action::usage;
  tobrel_options options{};
  const char* file_name = nullptr;
};

CommandLine scan_arguments(int argc, const char* const* argv);

// The number of the column option: base from its prefix, held to the signed 32-bit range.
std::int32_t parse_columns(const char* text);

std::string usage_text();

}  // namespace tobrel
