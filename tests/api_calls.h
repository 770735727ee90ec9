// The interface as a caller uses it: records set up from the defaults, a write function that keeps
// the pieces, the text in one block, and a song that is malformed part of the way through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "song_builder.h"
#include "tobrel/tobrel.h"

namespace tobrel::testing {

inline tobrel_options api_options(std::int32_t columns = 78, bool ticks = false,
                                  std::uint64_t max_text = 0) {
  tobrel_options options;
  tobrel_default_options(&options);
  options.columns = columns;
  options.ticks = ticks ? 1 : 0;
  options.max_text = max_text;
  return options;
}

inline tobrel_fault api_fault() {
  tobrel_fault fault{};
  fault.size = sizeof fault;
  return fault;
}

// Keeps every piece the library hands over; asks to stop after `stop_after` pieces when set.
struct Pieces {
  std::vector<std::string> pieces;
  std::size_t stop_after = 0;
  static int take(void* context, const char* bytes, std::size_t size) {
    Pieces& p = *static_cast<Pieces*>(context);
    p.pieces.emplace_back(bytes, size);
    return p.stop_after != 0 && p.pieces.size() >= p.stop_after ? 1 : 0;
  }
  std::string text() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
};

struct Whole {
  tobrel_status status;
  std::string text;
  tobrel_fault fault;
};

inline Whole to_memory(const std::vector<std::uint8_t>& song,
                       const tobrel_options* options = nullptr) {
  Whole whole{TOBREL_OK, "", api_fault()};
  char* text = nullptr;
  std::size_t size = 0;
  whole.status =
      tobrel_convert_to_memory(song.data(), song.size(), options, &text, &size, &whole.fault);
  if (text != nullptr) {
    EXPECT_EQ(text[size], '\0') << "a zero follows the text";
    whole.text.assign(text, size);
  }
  tobrel_free(text);
  return whole;
}

// Part B stops at an unexpected end of file after its tempo command; part A is whole, and its
// text "A T1\n\n" is all there is before the fault.
inline std::vector<std::uint8_t> malformed_song() {
  Song song;
  song.header({"A", "B"}).label("A").bytes({op::TEMPO, 1, 0}).label("B").bytes({op::TEMPO, 2});
  return song.build();
}

}  // namespace tobrel::testing
