// The case of every event, and the full way that runs them: the walker's way for the events it
// does not take at once, and for the event at its bound.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/converter.h"
#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/note_text.h"
#include "mml/note_writer.h"
#include "translate/event_bytes.h"

namespace tobrel {

inline constexpr const char* FAULT_CALL_COUNT_ZERO = "call with a count of 0";
inline constexpr const char* FAULT_UNMATCHED_LOOP_CLOSE = "loop close without a loop open";
inline constexpr const char* FAULT_TERMINATOR_IN_LOOP = "stream ends inside a loop";

// The note of each note byte, and the rest's.
inline constexpr std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> BYTE_NOTES = [] {
  std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> notes{};
  for (int b = FIRST_NOTE; b < REST_BYTE; ++b) {
    notes[static_cast<std::size_t>(b - FIRST_NOTE)] = note_info_of(b - NOTE_BYTE_BIAS);
  }
  notes[REST_BYTE - FIRST_NOTE] = note_info_of(REST);
  return notes;
}();

// The case of each event. Each takes what it uses of the record and of the event: its byte `b`,
// its operand bytes, checked by the walker to lie in the image, and `next`, where the walk goes
// on, after the operands unless the case moves it. Each that can end the walk returns false when
// it ends there. The cases of the events that most of a stream is made of are inline: the walker
// takes them at once, from its own branches, and the full way through take_full_way.

// The current length becomes `length`; inside a brace group it is the group's as well.
inline void length_case(WalkState& w, std::int32_t length) {
  w.cur_length = length;
  w.form &= static_cast<std::uint8_t>(~note_form::NO_LENGTH);
  if ((w.form & note_form::IN_BRACE) != 0) w.brace_length = length;
}

inline void tie_case(WalkState& w, std::uint8_t b) {
  w.tie = b == TIE_ON;
}

// "!", the pattern's name, "g" and the length.
[[gnu::noinline]] bool write_pattern_call(Converter& c, std::uint8_t b);

// A note, or in call mode the call of a pattern, of the event at `event`.
[[gnu::always_inline]] inline bool note_case(Converter& c, std::uint8_t b,
                                             const std::uint8_t* event) {
  // Notes and pattern calls move no loop point: the first walk of a part passes them by.
  if (!c.stream.writes_text) return true;
  const WalkState& w = c.stream.state;
  const NoteInfo& info = BYTE_NOTES[b - FIRST_NOTE];
  if (w.form != 0) [[unlikely]] {
    // The writers out of line name the event in the pieces they tell and in a fault.
    c.stream.event_at = offset_in(c.song, event);
    if ((w.form & note_form::CALLS_PATTERNS) != 0) return write_pattern_call(c, b);
    if (w.form == note_form::IN_BRACE) return write_in_brace(c, b - NOTE_BYTE_BIAS, info, false);
    return write_note_in_form(c, b - NOTE_BYTE_BIAS, info);
  }
  // Every note byte names a note above 0, which changes the octave to its own.
  static_assert(FIRST_NOTE - NOTE_BYTE_BIAS > 0);
  return write_ended(c, info, info.octave - w.octave, w.cur_length, false);
}

[[gnu::always_inline]] inline bool rest_case(Converter& c, const std::uint8_t* event) {
  return write_note(c, REST, BYTE_NOTES[REST_BYTE - FIRST_NOTE], event);
}

[[gnu::always_inline]] inline bool brace_open_case(Converter& c, std::uint8_t b,
                                                   const std::uint8_t* event) {
  c.stream.state.form |= note_form::IN_BRACE;
  return emit_as(c, PieceKind::brace, static_cast<std::int32_t>(offset_in(c.song, event)),
                 ShortText{{EVENT_BYTES[b].letter}, 1});
}

[[gnu::always_inline]] inline bool brace_close_case(Converter& c, const std::uint8_t* event) {
  return write_brace_close(c, event);
}

// Whether the byte begins a command of one operand byte written as its letter and the operand.
constexpr bool is_byte_value(std::uint8_t b) {
  const EventByte& e = EVENT_BYTES[b];
  return e.event == Event::value && (e.operands == Operands::u8 || e.operands == Operands::s8);
}

inline constexpr std::array<bool, 256> BYTE_VALUES = [] {
  std::array<bool, 256> values{};
  for (std::size_t b = 0; b < values.size(); ++b)
    values[b] = is_byte_value(static_cast<std::uint8_t>(b));
  return values;
}();

// The letter and the operand, signed or not, in decimal.
[[gnu::always_inline]] inline bool byte_value_case(Converter& c, std::uint8_t b,
                                                   std::uint8_t operand,
                                                   const std::uint8_t* event) {
  if (!c.stream.writes_text) return true;
  const auto offset = static_cast<std::int32_t>(offset_in(c.song, event));
  return told(c, PieceKind::command, offset, [&c, b, operand] {
    const EventByte& e = EVENT_BYTES[b];
    const int value = e.operands == Operands::s8 ? static_cast<std::int8_t>(operand) : operand;
    const piece_parts::ByteDecimal& d = piece_parts::BYTE_DECIMALS[static_cast<std::size_t>(
        value - piece_parts::LOWEST_BYTE_VALUE)];
    char* at = buffer_quick_room(c.stream.text).at;
    at[0] = e.letter;
    std::memcpy(at + 1, d.text, sizeof d.text);
    return emit_stored(c, std::size_t{1} + d.size);
  });
}

bool note_command_case(Converter& c, Bytes operands);
void brace_offset_case(WalkState& w, Bytes operands);
// The terminator ends the walk, or one pass of the stream that the top frame called: the called
// stream's terminators repeat it until the count runs out, then return after the call.
bool terminator_case(Converter& c, std::uint32_t& next);
// The loop point to mark, for the document, which walks the part again with it.
void end_with_loop_case(StreamWalk& stream, Bytes operands);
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
  const std::uint8_t* const event_byte = event_place(c);
  switch (event) {
    case Event::terminator: return terminator_case(c, next);
    case Event::length: length_case(c.stream.state, b); return true;
    case Event::long_length: length_case(c.stream.state, long_length(operands[0])); return true;
    case Event::note: return note_case(c, b, event_byte);
    case Event::rest: return rest_case(c, event_byte);
    case Event::quantize: return quantize_case(c, b, operands);
    case Event::end_with_loop: end_with_loop_case(c.stream, operands); return false;
    case Event::call: return call_case(c, operands, next);
    case Event::loop_open: return loop_open_case(c, b, operands);
    case Event::loop_close: return loop_close_case(c, b);
    case Event::value: return value_case(c, b, operands);
    case Event::note_command: return note_command_case(c, operands);
    case Event::brace_offset: brace_offset_case(c.stream.state, operands); return true;
    case Event::brace_open: return brace_open_case(c, b, event_byte);
    case Event::brace_close: return brace_close_case(c, event_byte);
    case Event::call_mode: return call_mode_case(c, b, operands);
    case Event::tie_on:
    case Event::tie_off: tie_case(c.stream.state, b); return true;
    case Event::octave_shift: return octave_shift_case(c, operands);
    case Event::skip: return true;
  }
  return true;
}

}  // namespace tobrel
