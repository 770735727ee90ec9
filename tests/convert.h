// Runs a conversion in-process and captures what it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tobrel::testing {

struct Conversion {
  int status;
  std::string out;
  std::string fault;  // "what in where at offset N", empty on success
  bool operator==(const Conversion&) const = default;
};

// The conversion as the library makes it. Unless the song handles millions of events, it is made
// a second time the plain way, with the cache of repeated passes and the guessed loop points
// switched off, and a difference fails the test.
Conversion convert(const std::vector<std::uint8_t>& image, int columns = 78, bool ticks = false);

// Converts both ways and fails the test on a difference, like convert; returns false, comparing
// nothing, for a song too heavy to walk pass by pass.
bool compare_both_ways(const std::vector<std::uint8_t>& image, int columns, bool ticks);

}  // namespace tobrel::testing
