// Seeds are named by a hash of their bytes, so that a song converted by many tests, or by test
// processes running side by side, is written once under one name.
#include "seeds.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "fuzz_input.h"

namespace tobrel::testing {

namespace {

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ULL;
  return h;
}

}  // namespace

void record_seed(const std::vector<std::uint8_t>& image, int columns, bool ticks) {
  const char* dir = std::getenv("TOBREL_SEED_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::vector<std::uint8_t> input;
  input.reserve(image.size() + 1);
  input.push_back(fuzzing::encode_options(columns, ticks));
  input.insert(input.end(), image.begin(), image.end());
  std::ostringstream name;
  name << "seed-" << std::hex << std::setw(16) << std::setfill('0') << fnv1a(input);
  std::ofstream(std::filesystem::path(dir) / name.str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(input.data()),
             static_cast<std::streamsize>(input.size()));
}

}  // namespace tobrel::testing
