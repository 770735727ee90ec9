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

// A pattern that calls a stream of 512 envelopes, 8 KiB of text, 255 times over, and that 64
// times: 127 MiB of text. A replayed pass this short is copied, not kept as a reference, so the
// whole text is held in memory. For the tests of running out of memory.
inline std::vector<std::uint8_t> large_text_pattern() {
  Song song;
  song.header({}, "patterns").label("top");
  for (int call = 0; call < 64; ++call) song.call("envelopes", 255);
  song.bytes({0}).label("envelopes");
  for (int k = 0; k < 512; ++k) song.bytes({op::ENVELOPE, 255, 255, 255, 255});
  return song.bytes({0}).label("patterns").ref("top").build();
}

}  // namespace tobrel::testing
