// Writes the benchmark songs into a folder: `make_bench_songs DIR` makes DIR/typical.zek,
// DIR/heavy.zek and DIR/wide.zek.
#include <cstdio>
#include <string>

#include "bench_songs.h"
#include "song_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_songs DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  using namespace tobrel::testing;
  const bool ok = write_song_file(dir + "/typical.zek", typical_song()) &&
                  write_song_file(dir + "/heavy.zek", heavy_song()) &&
                  write_song_file(dir + "/wide.zek", wide_song());
  return ok ? 0 : 1;
}
