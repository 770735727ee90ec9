// The interface's records begin with their size, as the caller's header declared them, so that
// later minor versions can add fields at their ends: the library reads and writes only the
// caller's bytes, and the fields the caller's record is too short for keep their defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tobrel {

inline std::uint32_t record_size(const void* record) {
  std::uint32_t size = 0;
  std::memcpy(&size, record, sizeof size);
  return size;
}

// A size the library knows: from that of the oldest layout it takes up to its own.
inline bool known_size(std::uint32_t size, std::size_t oldest, std::size_t own) {
  return size >= oldest && size <= own;
}

// Reads the caller's record over `into`, which holds the defaults. Returns false, having read
// only the size, when the size is not one the library knows.
template <class Record>
bool read_record(const void* given, std::size_t oldest, Record& into) {
  const std::uint32_t size = record_size(given);
  if (!known_size(size, oldest, sizeof(Record))) return false;
  std::memcpy(&into, given, size);
  return true;
}

// Writes `record` over the caller's, as far as the caller's size reaches, which stays as it was.
// The size must be one that the library knows.
template <class Record>
void write_record(void* given, const Record& record) {
  const std::uint32_t size = record_size(given);
  constexpr std::size_t after_size = sizeof size;
  std::memcpy(static_cast<char*>(given) + after_size,
              reinterpret_cast<const char*>(&record) + after_size, size - after_size);
}

}  // namespace tobrel
