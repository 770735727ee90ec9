// Writes the demo song: `make_demo examples/demo.zek` makes the file anew.
#include <cstdio>

#include "demo_song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo OUTPUT.zek\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes = tobrel::testing::demo_song();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
