// A song whose part nests calls of count 255, for the tests of the walk's limits.
#pragma once

#include <initializer_list>
#include <string>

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

}  // namespace tobrel::testing
