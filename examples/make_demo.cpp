// Writes the demo song: `make_demo examples/demo.zek` makes the file anew.
#include <cstdio>

#include "demo_song.h"
#include "song_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo OUTPUT.zek\n");
    return 2;
  }
  return tobrel::testing::write_song_file(argv[1], tobrel::testing::demo_song()) ? 0 : 1;
}
