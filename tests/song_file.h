// Writing a built song to a file, for the generators of the demo, the benchmark and the web
// page's songs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tobrel::testing {

// Writes the bytes as the file `path`; on failure says why on standard error and returns false.
inline bool write_song_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
      std::fclose(out) == 0) {
    return true;
  }
  std::perror(path.c_str());
  return false;
}

}  // namespace tobrel::testing
