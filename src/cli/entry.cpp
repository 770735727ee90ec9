// The entry is the one place that decides the exit status and reports to standard error. The
// conversion itself is the library's.
#include "cli/entry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "cli/command_line.h"
#include "cli/load.h"
#include "cli/quote.h"
#include "tobrel/tobrel.h"

namespace tobrel {

namespace {

// The first failure of writing standard output, with the system's reason for it, kept from the
// call that failed: what runs after it (the library's cleanup, the final flush) may change errno.
struct StdoutWriter {
  int error = 0;
};

void note_failure(StdoutWriter& writer) {
  if (writer.error == 0) writer.error = errno != 0 ? errno : EIO;
}

// A failed write stops the conversion: nothing after it could reach the file either.
int write_stdout(void* context, const char* bytes, std::size_t size) {
  errno = 0;
  if (std::fwrite(bytes, 1, size, stdout) == size) return 0;
  note_failure(*static_cast<StdoutWriter*>(context));
  return 1;
}

// A full disk must not pass for a finished conversion.
bool output_failed(StdoutWriter& writer) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) note_failure(writer);
  if (writer.error != 0) {
    std::fprintf(stderr, "tobrel: cannot write standard output: %s\n", std::strerror(writer.error));
  }
  return writer.error != 0;
}

int out_of_memory() {
  std::fprintf(stderr, "tobrel: out of memory\n");
  return STATUS_CANNOT_READ;
}

int convert_file(const CommandLine& line) {
  std::vector<std::uint8_t> image;
  if (!load_image(line.file_name, image)) return STATUS_CANNOT_READ;
  tobrel_fault fault;
  fault.size = sizeof fault;
  StdoutWriter writer;
  const tobrel_status status =
      tobrel_convert(image.data(), image.size(), &line.options, write_stdout, &writer, &fault);
  if (output_failed(writer)) return STATUS_CANNOT_READ;
  switch (status) {
    case TOBREL_OK: return 0;
    case TOBREL_MALFORMED:
      std::fprintf(stderr, "%s: %s\n", diagnostic_name(line.file_name).c_str(), fault.message);
      return STATUS_MALFORMED;
    case TOBREL_NO_MEMORY: return out_of_memory();
    case TOBREL_STOPPED:       // only after a failed write, which output_failed has reported
    case TOBREL_BAD_ARGUMENT:  // the image is never null with a size above 0
    case TOBREL_TEXT_LIMIT:    // the program sets no cap
      break;
  }
  return STATUS_CANNOT_READ;
}

}  // namespace

int run(int argc, const char* const* argv) {
  const CommandLine line = scan_arguments(argc, argv);
  switch (line.action) {
    case CommandLine::Action::usage: print_usage(); return STATUS_USAGE;
    case CommandLine::Action::version: {
      StdoutWriter writer;
      errno = 0;
      if (std::printf("tobrel %s\n", tobrel_version()) < 0) note_failure(writer);
      return output_failed(writer) ? STATUS_CANNOT_READ : 0;
    }
    case CommandLine::Action::convert: break;
  }
  try {
    return convert_file(line);
  } catch (const std::bad_alloc&) {
    // Loading a file too large for memory.
    return out_of_memory();
  }
}

}  // namespace tobrel
