// Reading the song image without leaving it: the header, titles and pattern table byte by byte,
// where a read past the end records a fault and yields 0 and the caller stops at the next check of
// the fault; an event's operands all at once, checked once against the image. Two reads go around
// these, each inside the image by a check of its own: the walker reads event bytes, and the
// operand byte of a long length or a command it takes at once, below the bound of the events it
// takes at once, which never lies past the end of the image; and the guess of a loop point reads
// the three bytes before the start of a later part, which it has checked to lie in the image, to
// see whether they are the end-with-loop command.
#pragma once

#include <cstdint>
#include <span>

#include "core/converter.h"

namespace tobrel {

inline constexpr const char* FAULT_END_OF_FILE = "unexpected end of file";

// Reads the byte at `at` into `b` and moves on; returns false, with the fault recorded, past the
// end.
inline bool read_byte(Bytes image, Fault& fault, std::uint32_t& at, std::uint8_t& b) {
  if (at >= image.size()) {
    set_fault(fault, FAULT_END_OF_FILE, at);
    return false;
  }
  b = image[at++];
  return true;
}

// The `size` operand bytes after the event byte at `at`, checked once to lie in the image: false,
// with the fault recorded at the first byte past its end, when they do not.
inline bool take_operands(Bytes image, Fault& fault, std::uint32_t at, std::uint32_t size,
                          Bytes& operands) {
  if (image.size() - at - 1 < size) {
    set_fault(fault, FAULT_END_OF_FILE, static_cast<std::uint32_t>(image.size()));
    return false;
  }
  operands = image.subspan(at + 1, size);
  return true;
}

// Little-endian: low byte first.
inline std::uint16_t u16_of(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

inline std::uint8_t read_u8(Bytes image, Fault& fault, std::uint32_t& at) {
  std::uint8_t b = 0;
  read_byte(image, fault, at, b);
  return b;
}

inline std::uint16_t read_u16(Bytes image, Fault& fault, std::uint32_t& at) {
  const std::uint8_t low = read_u8(image, fault, at);
  return u16_of(low, read_u8(image, fault, at));
}

}  // namespace tobrel
