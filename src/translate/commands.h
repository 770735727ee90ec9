// The full way of every event, on the record: the walker's case for it when its quick case does
// not apply or it has none.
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

// The current length becomes `length`; inside a brace group it is the group's as well. `current`
// is the record's current length, or the walker's copy of it while its quick cases run.
template <class Length>
void set_length(WalkState& w, Length& current, std::int32_t length) {
  current = length;
  if (w.in_brace) w.brace_length = length;
}

// Takes the event the full way: runs its case, with `b` the event's byte and `operands` its
// operand bytes, checked by the walker to lie in the image; `next`, where the walk goes on, is
// after the operands unless the case moves it. Returns false when the walk ends there.
bool take_full_way(Converter& c, Event event, std::uint8_t b, Bytes operands, std::uint32_t& next);

}  // namespace tobrel
