// Runs the built program with arguments and captures its streams and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tobrel::testing {

struct ProgramRun {
  int status;  // the exit status as the shell sees it, 0 to 255
  std::string out;
  std::string err;
  long peak_kib = 0;  // the program's peak resident memory, in KiB
};

// Standard output goes to `out_path` when one is given; `ProgramRun::out` is then empty. An
// `address_space` above 0 limits the program's address space to that many bytes.
ProgramRun run_program(const std::vector<std::string>& args, const std::string& out_path = "",
                       std::size_t address_space = 0);

// Standard output is a pipe that nobody reads any more, and SIGPIPE is ignored, so that writing to
// it fails with EPIPE.
ProgramRun run_program_into_closed_pipe(const std::vector<std::string>& args);

// The whole file, as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// The program runs in a fresh temporary folder, removed when the test process ends; these make
// files in it and return their names relative to it.
std::string temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::string temp_folder(const std::string& name);
std::string temp_link(const std::string& name, const std::string& target);

// The absolute path of a name in that folder.
std::string temp_path(const std::string& name);

// The whole file, as bytes.
std::vector<std::uint8_t> read_bytes(const std::string& path);

}  // namespace tobrel::testing
