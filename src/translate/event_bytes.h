// The classes of the bytes that begin an event of a stream.
#pragma once

#include <cstdint>

namespace tobrel {

inline constexpr std::uint8_t TERMINATOR = 0x00;
// Bytes 0x01 to 0x7E set the length of the notes that follow; this one takes it from the next.
inline constexpr std::uint8_t LONG_LENGTH = 0x7F;
inline constexpr std::uint8_t FIRST_NOTE = 0x80;
inline constexpr std::uint8_t FIRST_COMMAND = 0xE0;
// The first command, the rest, is a note in all but its byte.
inline constexpr std::uint8_t REST_BYTE = FIRST_COMMAND;
// The length of a long length byte, from the byte `d` after it: 0x7F to 0x17E ticks.
constexpr int long_length(std::uint8_t d) {
  return d >= LONG_LENGTH ? d : d + 256;
}

// The command that ends a part's stream and names where its loop begins, in the two bytes after it.
inline constexpr std::uint8_t END_WITH_LOOP = 0xE2;

// The commands that shape notes: a brace group around notes, and ties on the notes between.
inline constexpr std::uint8_t BRACE_OPEN = 0xEE;
inline constexpr std::uint8_t BRACE_CLOSE = 0xEF;
inline constexpr std::uint8_t TIE_ON = 0xF8;
inline constexpr std::uint8_t TIE_OFF = 0xF9;

// A note byte b is note b - 116, so 0x80 is note 12, c in octave 0.
inline constexpr int NOTE_BYTE_BIAS = 116;

}  // namespace tobrel
