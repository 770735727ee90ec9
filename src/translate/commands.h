// The full way of every event, on the record: the walker's case for it when its quick case does
// not apply or it has none.
#pragma once

#include <cassert>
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

// The case of each event on the full way. Each takes the record and what it needs of the event:
// its byte `b`, its operand bytes, checked by the walker to lie in the image, and `next`, where
// the walk goes on, after the operands unless the case moves it. Each returns false when the walk
// ends there.
bool length_case(Converter& c, int length);
// A note, or in call mode the call of a pattern: "!", its name, "g" and the length.
bool note_case(Converter& c, std::uint8_t b);
bool rest_case(Converter& c);
bool note_command_case(Converter& c, Bytes operands);
bool brace_offset_case(Converter& c, Bytes operands);
bool brace_open_case(Converter& c, std::uint8_t b);
bool brace_close_case(Converter& c);
// The terminator ends the walk, or one pass of the stream that the top frame called: the called
// stream's terminators repeat it until the count runs out, then return after the call.
bool terminator_case(Converter& c, std::uint32_t& next);
bool end_with_loop_case(Converter& c, Bytes operands);
bool call_case(Converter& c, Bytes operands, std::uint32_t& next);
// A loop is written once, not unrolled: the frame only keeps the count for the close.
bool loop_open_case(Converter& c, std::uint8_t b, Bytes operands);
bool loop_close_case(Converter& c, std::uint8_t b);
// The letter and the operands as read, each in decimal, separated by commas.
bool value_case(Converter& c, std::uint8_t b, Bytes operands);
// The quantize value from its operand a: (2374 - 24a) / 99, truncated toward 0.
bool quantize_case(Converter& c, std::uint8_t b, Bytes operands);
bool call_mode_case(Converter& c, std::uint8_t b, Bytes operands);
bool octave_shift_case(Converter& c, Bytes operands);

// Takes the event the full way: runs its case. One case for each event, and no default: an event
// added to the table without its case here does not compile. Inline, so that the walker jumps to
// the case straight from its full way.
inline bool take_full_way(Converter& c, Event event, std::uint8_t b, Bytes operands,
                          std::uint32_t& next) {
  switch (event) {
    case Event::terminator: return terminator_case(c, next);
    case Event::length: return length_case(c, b);
    case Event::long_length: return length_case(c, long_length(operands[0]));
    case Event::note: return note_case(c, b);
    case Event::rest: return rest_case(c);
    case Event::quantize: return quantize_case(c, b, operands);
    case Event::end_with_loop: return end_with_loop_case(c, operands);
    case Event::call: return call_case(c, operands, next);
    case Event::loop_open: return loop_open_case(c, b, operands);
    case Event::loop_close: return loop_close_case(c, b);
    case Event::value: return value_case(c, b, operands);
    case Event::note_command: return note_command_case(c, operands);
    case Event::brace_offset: return brace_offset_case(c, operands);
    case Event::brace_open: return brace_open_case(c, b);
    case Event::brace_close: return brace_close_case(c);
    case Event::call_mode: return call_mode_case(c, b, operands);
    case Event::tie_on:
    case Event::tie_off:
      // The walker always takes the tie events quickly, whatever the state: none comes here.
      assert(false && "the tie events are taken quickly");
      return true;
    case Event::octave_shift: return octave_shift_case(c, operands);
    case Event::skip: return true;
  }
  return true;
}

}  // namespace tobrel
