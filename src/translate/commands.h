// The cases of the walker for the commands that need more than a line: each takes the event's
// operands, checked by the walker to lie in the image, and the cursor after them.
#pragma once

#include <cstdint>
#include <span>

#include "core/converter.h"
#include "translate/event_bytes.h"

namespace tobrel {

inline constexpr const char* FAULT_CALL_COUNT_ZERO = "call with a count of 0";
inline constexpr const char* FAULT_STACK_FULL = "more than 10 calls and loops open";
inline constexpr const char* FAULT_UNMATCHED_LOOP_CLOSE = "loop close without a loop open";

using Bytes = std::span<const std::uint8_t>;

// The called stream's terminators repeat it until the count runs out, then return to `cursor`.
void call(Converter& c, Bytes operands, std::uint32_t& cursor);

// A loop is written once, not unrolled: the frame only keeps the count for the close.
void open_loop(Converter& c, const EventByte& e, Bytes operands);
void close_loop(Converter& c, const EventByte& e);

// The letter and the operands as read, each in decimal, separated by commas.
void write_values(Converter& c, const EventByte& e, Bytes operands);

// The quantize value from its operand a: (2374 - 24a) / 99, truncated toward 0.
void write_quantize(Converter& c, const EventByte& e, Bytes operands);

void write_octave_shift(Converter& c, Bytes operands);

}  // namespace tobrel
