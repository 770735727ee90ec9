// Writes the benchmark songs into a folder: `make_bench_songs DIR` makes DIR/typical.zek,
// DIR/heavy.zek and DIR/wide.zek.
#include <cstdio>
#include <string>

#include "bench_songs.h"

namespace {

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
      std::fclose(out) == 0) {
    return true;
  }
  std::perror(path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_songs DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  using namespace tobrel::testing;
  const bool ok = write_file(dir + "/typical.zek", typical_song()) &&
                  write_file(dir + "/heavy.zek", heavy_song()) &&
                  write_file(dir + "/wide.zek", wide_song());
  return ok ? 0 : 1;
}
