// The program's entry: command line, loading, conversion and the exit status.
#pragma once

namespace tobrel {

inline constexpr int STATUS_CANNOT_READ = 1;

// Returns the process exit status: 0, 1 (file or output trouble), 2 (malformed song) or -1 (usage).
int run(int argc, const char* const* argv);

}  // namespace tobrel
