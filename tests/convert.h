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
};

Conversion convert(const std::vector<std::uint8_t>& image, int columns = 78, bool ticks = false);

}  // namespace tobrel::testing
