// Writes the songs of the program's command-line tests, for the npm package's test, which runs
// the package's command and the program on them: `make_command_songs DIR`.
#include <cstdio>
#include <string>

#include "command_line_songs.h"
#include "song_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_command_songs DIR\n");
    return 2;
  }
  using namespace tobrel::testing;
  const std::string dir = argv[1];
  std::size_t entries = 0;
  const bool written = write_song_file(dir + "/eight_notes.zek", eight_notes_song()) &&
                       write_song_file(dir + "/unterminated.zek", unterminated_title_song()) &&
                       write_song_file(dir + "/titles.zek", both_titles_song()) &&
                       write_song_file(dir + "/large.zek", large_song(entries));
  return written ? 0 : 1;
}
