// The one reader of the song image. Every byte of the file is read through these, so no read can
// leave the image: the header, titles and pattern table byte by byte, where a read past the end
// records a fault and yields 0 and the caller stops at the next check of the fault; an event's
// operands all at once, checked once against the image.
#pragma once

#include <cstdint>
#include <span>

#include "core/converter.h"

namespace tobrel {

inline constexpr const char* FAULT_END_OF_FILE = "unexpected end of file";

// Looks at the byte at `at` without moving on; false past the end, where no fault is recorded.
inline bool byte_at(std::span<const std::uint8_t> image, std::uint32_t at, std::uint8_t& b) {
  if (at >= image.size()) return false;
  b = image[at];
  return true;
}

// Reads the byte at `at` of `image`, which is the record's, into `b`; returns false, with the
// fault recorded, past the end. A loop that reads byte after byte keeps its own copy of the
// image's place and size, which the record's other fields could otherwise make the compiler load
// again for every byte.
inline bool read_byte(Converter& c, std::span<const std::uint8_t> image, std::uint32_t& at,
                      std::uint8_t& b) {
  if (!byte_at(image, at, b)) {
    set_fault(c.fault, FAULT_END_OF_FILE, at);
    return false;
  }
  ++at;
  return true;
}

inline bool read_byte(Converter& c, std::uint32_t& at, std::uint8_t& b) {
  return read_byte(c, c.song.image, at, b);
}

// The `size` operand bytes after the event byte at `at`, checked once to lie in the image: false,
// with the fault recorded at the first byte past its end, when they do not.
inline bool take_operands(Converter& c, std::span<const std::uint8_t> image, std::uint32_t at,
                          std::uint32_t size, std::span<const std::uint8_t>& operands) {
  if (image.size() - at - 1 < size) {
    set_fault(c.fault, FAULT_END_OF_FILE, static_cast<std::uint32_t>(image.size()));
    return false;
  }
  operands = image.subspan(at + 1, size);
  return true;
}

// Little-endian: low byte first.
inline std::uint16_t u16_of(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

inline std::uint8_t read_u8(Converter& c, std::uint32_t& at) {
  std::uint8_t b = 0;
  read_byte(c, at, b);
  return b;
}

inline std::uint16_t read_u16(Converter& c, std::uint32_t& at) {
  const std::uint8_t low = read_u8(c, at);
  return u16_of(low, read_u8(c, at));
}

}  // namespace tobrel
