// The file is read to its end rather than by its reported size, so that a directory, a pipe or a
// file that changes while it is read is handled like any other read; the reported size only
// tells how much room to make first.
#include "cli/load.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tobrel {

namespace {

constexpr std::size_t BLOCK = std::size_t{1} << 16;
// Sizes are held in signed 32 bits.
constexpr std::size_t MAX_IMAGE = std::numeric_limits<std::int32_t>::max();

bool report(const char* file_name, int error) {
  std::fprintf(stderr, "%s: %s\n", file_name, std::strerror(error));
  return false;
}

}  // namespace

// The size the file reports, as a first guess of how much there is to read; 0 when it reports
// none, as a pipe does.
std::size_t reported_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::rewind(file);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool load_image(const char* file_name, std::vector<std::uint8_t>& image) {
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return report(file_name, errno);
  // The bytes go straight into the image. With a buffer of the stream's own, finding the size read
  // the file's last block into it, which the reading then took again and copied from there.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Read straight into the image, with room for the reported size and one byte more, so that a
  // file read whole is seen to end by the first short read. A file that grows meanwhile gets
  // another block each time the room is full.
  std::size_t size = 0;
  image.resize(std::min(reported_size(file), MAX_IMAGE) + 1);
  int error = 0;
  for (;;) {
    errno = 0;
    const std::size_t room = image.size() - size;
    const std::size_t n = std::fread(image.data() + size, 1, room, file);
    size += n;
    if (n < room) {
      if (std::ferror(file) != 0) error = errno != 0 ? errno : EIO;
      break;
    }
    if (size > MAX_IMAGE) {
      error = EFBIG;
      break;
    }
    image.resize(size + BLOCK);
  }
  std::fclose(file);
  image.resize(size);
  if (error != 0) return report(file_name, error);
  return true;
}

}  // namespace tobrel
