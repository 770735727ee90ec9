// The entry is the one place that decides the exit status and reports to standard error. The
// conversion itself is the library's.
#include "cli/entry.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/load.h"
#include "cli/quote.h"
#include "tobrel/tobrel.h"

namespace tobrel {

namespace {

// A failed write stops the conversion: nothing after it could reach the file either.
int write_stdout(void* context, const char* bytes, std::size_t size) {
  return static_cast<System*>(context)->write_out(bytes, size) == 0 ? 0 : 1;
}

// A full disk must not pass for a finished conversion.
bool output_failed(System& system) {
  const int error = system.flush_out();
  if (error != 0) report(system, {"tobrel: cannot write standard output: ", system.reason(error)});
  return error != 0;
}

int out_of_memory(System& system) {
  report(system, {"tobrel: out of memory"});
  return STATUS_CANNOT_READ;
}

int convert_file(const CommandLine& line, System& system) {
  std::vector<std::uint8_t> image;
  if (!load_image(system, line.file_name, image)) return STATUS_CANNOT_READ;
  tobrel_fault fault;
  fault.size = sizeof fault;
  const tobrel_status status =
      tobrel_convert(image.data(), image.size(), &line.options, write_stdout, &system, &fault);
  if (output_failed(system)) return STATUS_CANNOT_READ;
  switch (status) {
    case TOBREL_OK: return 0;
    case TOBREL_MALFORMED:
      report(system, {diagnostic_name(line.file_name), ": ", fault.message});
      return STATUS_MALFORMED;
    case TOBREL_NO_MEMORY: return out_of_memory(system);
    case TOBREL_STOPPED:       // only after a failed write, which output_failed has reported
    case TOBREL_BAD_ARGUMENT:  // the image is never null with a size above 0
    case TOBREL_TEXT_LIMIT:    // the program sets no cap
      break;
  }
  return STATUS_CANNOT_READ;
}

}  // namespace

int run(int argc, const char* const* argv, System& system) {
  try {
    const CommandLine line = scan_arguments(argc, argv);
    switch (line.action) {
      case CommandLine::Action::usage: {
        const std::string usage = usage_text();
        system.write_out(usage.data(), usage.size());
        system.flush_out();
        return STATUS_USAGE;
      }
      case CommandLine::Action::version: {
        const std::string version = std::string("tobrel ") + tobrel_version() + "\n";
        system.write_out(version.data(), version.size());
        return output_failed(system) ? STATUS_CANNOT_READ : 0;
      }
      case CommandLine::Action::convert: break;
    }
    return convert_file(line, system);
  } catch (const std::bad_alloc&) {
    // Loading a file too large for memory.
    return out_of_memory(system);
  }
}

}  // namespace tobrel
