// The command table: the bytes 0xE0 to 0xFF of an event stream.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

inline constexpr int GO_ON = 0;
inline constexpr int END_STREAM = 1;

inline constexpr const char* FAULT_CALL_COUNT_ZERO = "call with a count of 0";
inline constexpr const char* FAULT_STACK_FULL = "more than 10 calls and loops open";
inline constexpr const char* FAULT_UNMATCHED_LOOP_CLOSE = "loop close without a loop open";

// Runs command `b` whose operands follow at `cursor`; returns GO_ON or END_STREAM.
int run_command(Converter& c, std::uint8_t b, std::uint32_t& cursor);

}  // namespace tobrel
