// The program's entry: command line, loading, conversion and the exit status.
#pragma once

#include "cli/system.h"

namespace tobrel {

inline constexpr int STATUS_USAGE = -1;
inline constexpr int STATUS_CANNOT_READ = 1;
inline constexpr int STATUS_MALFORMED = 2;

// Runs the program on its arguments, over the system's files and streams. Returns the process
// exit status: 0, 1 (file, output or memory trouble), 2 (malformed song) or -1 (usage).
int run(int argc, const char* const* argv, System& system);

}  // namespace tobrel
