// Songs converted by the tests, kept as fuzzer seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace tobrel::testing {

// When the environment variable TOBREL_SEED_DIR names a folder, writes the song there as a fuzzer
// input with these options, in a file named after its contents; otherwise does nothing.
void record_seed(const std::vector<std::uint8_t>& image, int columns, bool ticks);

}  // namespace tobrel::testing
