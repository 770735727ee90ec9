// The file is read to its end in blocks rather than by its reported size, so that a directory, a
// pipe or a file that changes while it is read is handled like any other read.
#include "cli/load.h"

#include <array>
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

bool load_image(const char* file_name, std::vector<std::uint8_t>& image) {
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return report(file_name, errno);
  image.clear();
  // Read through a block of the stack rather than into a vector grown ahead, whose new bytes
  // would all be zeroed first: for a small song that costs more than the conversion.
  std::array<std::uint8_t, BLOCK> block;
  int error = 0;
  for (;;) {
    errno = 0;
    const std::size_t n = std::fread(block.data(), 1, BLOCK, file);
    image.insert(image.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < BLOCK) {
      if (std::ferror(file) != 0) error = errno != 0 ? errno : EIO;
      break;
    }
    if (image.size() > MAX_IMAGE) {
      error = EFBIG;
      break;
    }
  }
  std::fclose(file);
  if (error != 0) return report(file_name, error);
  return true;
}

}  // namespace tobrel
