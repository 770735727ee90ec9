// The songs of the program's command-line tests, shared with the npm package's test of its
// command, which holds the command to the program on the same songs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "song_builder.h"

namespace tobrel::testing {

// A part of eight notes of 24 ticks with a bar space after the fourth: 23 characters, so the
// column at which its line breaks shows the option's value.
inline std::vector<std::uint8_t> eight_notes_song() {
  Song song;
  song.header({"A"}).label("A").bytes({24});
  for (int i = 0; i < 8; ++i) song.bytes({note(60)});
  song.bytes({0});
  return song.build();
}

inline std::vector<std::uint8_t> unterminated_title_song() {
  Song song;
  song.header({"A"}, "", "title").label("A").bytes({0}).label("title").text("no end", false);
  return song.build();
}

inline std::vector<std::uint8_t> both_titles_song() {
  Song song;
  song.header({}, "", "one", "two").label("one").text("First").label("two").text("Second");
  return song.build();
}

// A song of 70 KiB whose pattern table runs on to the end of the file: its last entry names a
// stream of its own, so the text shows whether the whole file was read. `entries` is the count of
// the table's entries.
inline std::vector<std::uint8_t> large_song(std::size_t& entries) {
  constexpr std::size_t FILE_SIZE = std::size_t{70} * 1024;
  Song song;
  song.header({"A"}, "table").label("A").bytes({op::TEMPO, 1, op::END});
  song.label("last").bytes({op::TEMPO, 2, op::END}).label("table");
  while (song.size() < FILE_SIZE - 2) song.ref("A");
  song.ref("last");
  entries = (song.size() - song.offset("table")) / 2;
  return song.build();
}

}  // namespace tobrel::testing
