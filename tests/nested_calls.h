// Songs that nest calls of count 255, for the tests of the walk's limits.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "song_builder.h"

namespace tobrel::testing {

// Part A calls level 1, each level calls the next 255 times, and the last level holds `innermost`:
// `levels` frames are open at the innermost stream, which runs 255 to the power `levels` times.
inline Song nested_calls(int levels, std::initializer_list<int> innermost) {
  // Each level's stream is labelled with its number.
  const auto name = [](int level) { return std::to_string(level); };
  Song song;
  song.header({"A"}).label("A").call(name(1), 255).bytes({0});
  for (int level = 1; level < levels; ++level) {
    song.label(name(level)).call(name(level + 1), 255).bytes({0});
  }
  song.label(name(levels)).bytes(innermost).bytes({0});
  return song;
}

// A pattern that nests three calls of count 255 around 16 pattern calls: 270 MiB of text, every
// byte of it fresh, since in the pattern section the column only grows and no pass starts from
// the state of an earlier one. For the tests of running out of memory.
inline std::vector<std::uint8_t> fresh_text_pattern() {
  Song song;
  song.header({}, "patterns");
  for (int level = 1; level < 4; ++level) {
    song.label(std::to_string(level)).call(std::to_string(level + 1), 255).bytes({0});
  }
  song.label("4");
  for (int i = 0; i < 16; ++i) song.bytes({24, pattern_call(i)});
  return song.bytes({0}).label("patterns").ref("1").build();
}

}  // namespace tobrel::testing
