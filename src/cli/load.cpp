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
#include <limits>
#include <utility>

#include "cli/quote.h"

namespace tobrel {

namespace {

constexpr std::size_t FIRST_BLOCK = std::size_t{1} << 16;
constexpr std::size_t LARGEST_BLOCK = std::size_t{16} << 20;
// Sizes are held in signed 32 bits.
constexpr std::size_t MAX_IMAGE = std::numeric_limits<std::int32_t>::max();

bool refuse(System& system, const char* file_name, int error) {
  report(system, {diagnostic_name(file_name), ": ", system.reason(error)});
  return false;
}

// The room to make first: the size of a regular file, or a block for a file that has none.
// Sets `error` for a file that cannot be a song at all.
std::size_t first_room(System& system, const char* file_name, int& error) {
  std::uint64_t size = 0;
  switch (system.describe(file_name, size)) {
    // A file the system cannot describe is left to the opening, which says why.
    case FileKind::unknown:
    case FileKind::other: return FIRST_BLOCK;
    case FileKind::directory: error = EISDIR; return 0;
    case FileKind::regular: break;
  }
  if (size > MAX_IMAGE) {
    error = EFBIG;
    return 0;
  }
  return static_cast<std::size_t>(size) + 1;
}

// Reads blocks until the end of the file, a read error or one byte past the limit; returns the
// error, 0 at the end of the file.
int read_blocks(System& system, std::size_t room, std::vector<std::vector<std::uint8_t>>& blocks,
                std::size_t& size) {
  for (;;) {
    const std::size_t wanted = std::min(room, MAX_IMAGE + 1 - size);
    std::vector<std::uint8_t>& block = blocks.emplace_back(wanted);
    const FileRead read = system.read(block.data(), block.size());
    size += read.count;
    if (read.count < block.size()) {
      block.resize(read.count);
      return read.error;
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

bool load_image(System& system, const char* file_name, std::vector<std::uint8_t>& image) {
  int error = 0;
  const std::size_t room = first_room(system, file_name, error);
  if (error != 0) return refuse(system, file_name, error);
  error = system.open(file_name);
  if (error != 0) return refuse(system, file_name, error);
  std::vector<std::vector<std::uint8_t>> blocks;
  std::size_t size = 0;
  error = read_blocks(system, room, blocks, size);
  system.close();
  if (error != 0) return refuse(system, file_name, error);
  join(blocks, size, image);
  return true;
}

}  // namespace tobrel
