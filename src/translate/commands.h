// The full way of every event, on the record: the walker's case for it when its quick case does
// not apply or it has none. Each takes the event's byte, its operands, checked by the walker to lie
// in the image, and `next`, where the walk goes on: after the operands, unless the case moves it.
// Each returns false when the walk ends there.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/converter.h"
#include "translate/event_bytes.h"

namespace tobrel {

inline constexpr const char* FAULT_CALL_COUNT_ZERO = "call with a count of 0";
inline constexpr const char* FAULT_STACK_FULL = "more than 10 calls and loops open";
inline constexpr const char* FAULT_UNMATCHED_LOOP_CLOSE = "loop close without a loop open";

using Bytes = std::span<const std::uint8_t>;

using FullCase = bool (*)(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

bool length_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool long_length_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// A note, or in call mode the call of a pattern: "!", its name, "g" and the length.
bool note_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool rest_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool note_command_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

bool brace_open_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool brace_close_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool brace_offset_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// The terminator ends the walk, or one pass of the stream that the top frame called: the called
// stream's terminators repeat it until the count runs out, then return after the call.
bool terminator_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool end_with_loop_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool call_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// A loop is written once, not unrolled: the frame only keeps the count for the close.
bool loop_open_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool loop_close_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// The letter and the operands as read, each in decimal, separated by commas.
bool value_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// The quantize value from its operand a: (2374 - 24a) / 99, truncated toward 0.
bool quantize_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

bool call_mode_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool octave_shift_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);
bool skip_case(Converter& c, std::uint8_t b, Bytes operands, std::uint32_t& next);

// The full way of each event, indexed by the event. The tie flags have none: the walker always
// takes them quickly.
inline constexpr std::array<FullCase, EVENT_COUNT> FULL_CASES = [] {
  std::array<FullCase, EVENT_COUNT> cases{};
  const auto set = [&cases](Event event, FullCase handle) {
    cases[static_cast<std::size_t>(event)] = handle;
  };
  set(Event::terminator, terminator_case);
  set(Event::length, length_case);
  set(Event::long_length, long_length_case);
  set(Event::note, note_case);
  set(Event::rest, rest_case);
  set(Event::quantize, quantize_case);
  set(Event::end_with_loop, end_with_loop_case);
  set(Event::call, call_case);
  set(Event::loop_open, loop_open_case);
  set(Event::loop_close, loop_close_case);
  set(Event::value, value_case);
  set(Event::note_command, note_command_case);
  set(Event::brace_offset, brace_offset_case);
  set(Event::brace_open, brace_open_case);
  set(Event::brace_close, brace_close_case);
  set(Event::call_mode, call_mode_case);
  set(Event::octave_shift, octave_shift_case);
  set(Event::skip, skip_case);
  return cases;
}();

}  // namespace tobrel
