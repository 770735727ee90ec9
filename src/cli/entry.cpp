// The entry is the one place that decides the exit status and reports to standard error.
#include "cli/entry.h"

#include <cerrno>
#include <cstring>

#include "cli/command_line.h"
#include "cli/load.h"
#include "core/converter.h"
#include "document/convert_song.h"

namespace tobrel {

namespace {

// A full disk must not pass for a finished conversion.
bool output_failed(std::FILE* out) {
  errno = 0;
  const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (failed) {
    std::fprintf(stderr, "tobrel: cannot write standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
  }
  return failed;
}

}  // namespace

int run(int argc, const char* const* argv) {
  Converter c;
  const auto file_name = scan_arguments(c, argc, argv);
  if (!file_name) return print_usage();
  if (!load_image(c, *file_name)) return STATUS_CANNOT_READ;
  const int status = convert_song(c);
  buffer_free(c.text);
  if (output_failed(c.out)) return STATUS_CANNOT_READ;
  if (status == STATUS_MALFORMED) {
    std::fprintf(stderr, "%s: %s in %s at offset %u\n", *file_name, c.fault.what,
                 c.fault.where.c_str(), static_cast<unsigned>(c.fault.offset));
  }
  return status;
}

}  // namespace tobrel
