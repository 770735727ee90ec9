// The program's entry: command line, loading, conversion and the exit status.
#pragma once

namespace tobrel {

inline constexpr int STATUS_USAGE = -1;
inline constexpr int STATUS_CANNOT_READ = 1;
inline constexpr int STATUS_MALFORMED = 2;

// Returns the process exit status: 0, 1 (file, output or memory trouble), 2 (malformed song) or
// -1 (usage).
int run(int argc, const char* const* argv);

}  // namespace tobrel
