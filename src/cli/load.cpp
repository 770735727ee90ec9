// The system is asked what the file is before it is read: a directory is refused at once, a
// regular file's size makes the room for it (one byte more, so that the first short read shows the
// end, and a file that grows meanwhile is read on), and a pipe or device, which has no size, is
// read in blocks that double. Every kind of file stops at the same limit.
#include "cli/load.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "cli/quote.h"

namespace tobrel {

namespace {

constexpr std::size_t FIRST_BLOCK = std::size_t{1} << 16;
// Sizes are held in signed 32 bits.
constexpr std::size_t MAX_IMAGE = std::numeric_limits<std::int32_t>::max();

bool report(const char* file_name, int error) {
  std::fprintf(stderr, "%s: %s\n", diagnostic_name(file_name).c_str(), std::strerror(error));
  return false;
}

// The room to make first: the size of a regular file, or a block for a file that has none.
// Sets `error` for a file that cannot be a song at all.
std::size_t first_room(const char* file_name, int& error) {
  std::error_code failed;
  const std::filesystem::file_status status = std::filesystem::status(file_name, failed);
  // A file the system cannot describe is left to the opening, which says why.
  if (failed) return FIRST_BLOCK;
  if (std::filesystem::is_directory(status)) {
    error = EISDIR;
    return 0;
  }
  if (!std::filesystem::is_regular_file(status)) return FIRST_BLOCK;
  const std::uintmax_t size = std::filesystem::file_size(file_name, failed);
  if (failed) return FIRST_BLOCK;
  if (size > MAX_IMAGE) {
    error = EFBIG;
    return 0;
  }
  return static_cast<std::size_t>(size) + 1;
}

}  // namespace

bool load_image(const char* file_name, std::vector<std::uint8_t>& image) {
  int error = 0;
  const std::size_t room = first_room(file_name, error);
  if (error != 0) return report(file_name, error);
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return report(file_name, errno);
  // The bytes go straight into the image, without a buffer of the stream's own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t size = 0;
  image.resize(room);
  for (;;) {
    errno = 0;
    const std::size_t wanted = image.size() - size;
    const std::size_t n = std::fread(image.data() + size, 1, wanted, file);
    size += n;
    if (n < wanted) {
      if (std::ferror(file) != 0) error = errno != 0 ? errno : EIO;
      break;
    }
    if (size > MAX_IMAGE) {
      error = EFBIG;
      break;
    }
    image.resize(std::min(2 * size, MAX_IMAGE + 1));
  }
  std::fclose(file);
  image.resize(size);
  if (error != 0) return report(file_name, error);
  return true;
}

}  // namespace tobrel
