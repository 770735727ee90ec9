// Converts a one-part song whose part holds the given bytes, and returns the part's block.
#pragma once

#include <initializer_list>
#include <string>

#include "convert.h"
#include "song_builder.h"

namespace tobrel::testing {

// The part's text without its line head "A " and without the empty line after it.
inline std::string part_text(std::initializer_list<int> stream, int columns = 1000,
                             bool ticks = false) {
  Song song;
  song.header({"A"}).label("A").bytes(stream).bytes({op::END});
  const Conversion result = convert(song.build(), columns, ticks);
  if (result.status != 0) return "fault: " + result.fault;
  if (result.out.size() < 4 || result.out.compare(0, 2, "A ") != 0)
    return "bad block: " + result.out;
  return result.out.substr(2, result.out.size() - 4);
}

}  // namespace tobrel::testing
