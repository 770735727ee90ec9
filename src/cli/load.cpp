// The system is asked what the file is before it is read: a directory is refused at once, a
// regular file's size makes the room for it (one byte more, so that the first short read shows the
// end, and a file that grows meanwhile is read on), and a pipe or device, which has no size, is
// read in blocks that double up to `LARGEST_BLOCK`. Every kind of file stops at the same limit, as
// soon as it has read one byte past it.
//
// The blocks are kept apart while the file is read and, when there is more than one, copied into
// the image at the end, each given back as soon as it is copied: an input without a size holds at
// most two blocks beside its bytes, where a buffer that doubled in place would hold its old and
// its new room at once, half as much again as the limit for an input that never ends.
#include "cli/load.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "cli/quote.h"

namespace tobrel {

namespace {

constexpr std::size_t FIRST_BLOCK = std::size_t{1} << 16;
constexpr std::size_t LARGEST_BLOCK = std::size_t{16} << 20;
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

// Reads blocks until the end of the file, a read error or one byte past the limit; returns the
// error, 0 at the end of the file.
int read_blocks(std::FILE* file, std::size_t room, std::vector<std::vector<std::uint8_t>>& blocks,
                std::size_t& size) {
  for (;;) {
    const std::size_t wanted = std::min(room, MAX_IMAGE + 1 - size);
    std::vector<std::uint8_t>& block = blocks.emplace_back(wanted);
    errno = 0;
    const std::size_t n = std::fread(block.data(), 1, block.size(), file);
    size += n;
    if (n < block.size()) {
      block.resize(n);
      if (std::ferror(file) != 0) return errno != 0 ? errno : EIO;
      return 0;
    }
    if (size > MAX_IMAGE) return EFBIG;
    room = std::min(2 * wanted, LARGEST_BLOCK);
  }
}

// The blocks, one after the other, in `image`.
void join(std::vector<std::vector<std::uint8_t>>& blocks, std::size_t size,
          std::vector<std::uint8_t>& image) {
  if (blocks.size() == 1) {
    image = std::move(blocks.front());
    return;
  }
  image.clear();
  image.reserve(size);
  for (std::vector<std::uint8_t>& block : blocks) {
    image.insert(image.end(), block.begin(), block.end());
    std::vector<std::uint8_t>().swap(block);
  }
}

}  // namespace

bool load_image(const char* file_name, std::vector<std::uint8_t>& image) {
  int error = 0;
  const std::size_t room = first_room(file_name, error);
  if (error != 0) return report(file_name, error);
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return report(file_name, errno);
  // The bytes go straight into the blocks, without a buffer of the stream's own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::vector<std::vector<std::uint8_t>> blocks;
  std::size_t size = 0;
  error = read_blocks(file, room, blocks, size);
  std::fclose(file);
  if (error != 0) return report(file_name, error);
  join(blocks, size, image);
  return true;
}

}  // namespace tobrel
