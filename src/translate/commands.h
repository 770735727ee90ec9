// The command table: the bytes 0xE0 to 0xFF of an event stream.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

// Whether the walk goes on after a command: the end-with-loop command ends it.
enum class Flow { go_on, end_stream };

inline constexpr const char* FAULT_CALL_COUNT_ZERO = "call with a count of 0";
inline constexpr const char* FAULT_STACK_FULL = "more than 10 calls and loops open";
inline constexpr const char* FAULT_UNMATCHED_LOOP_CLOSE = "loop close without a loop open";

// Runs command `b` whose operands follow at `cursor`; returns whether the walk goes on.
Flow run_command(Converter& c, std::uint8_t b, std::uint32_t& cursor);

}  // namespace tobrel
