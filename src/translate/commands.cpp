// The full way of every event. Operands are written exactly as read; only the quantize command
// computes its value.
#include "translate/commands.h"

#include <array>
#include <cassert>
#include <cstring>

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_writer.h"
#include "translate/pass_replay.h"
#include "translate/walker.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// The names of the patterns that note bytes call, worked out by the compiler.
constexpr std::array<PatternName, CALLED_PATTERN_COUNT> CALLED_PATTERNS = [] {
  std::array<PatternName, CALLED_PATTERN_COUNT> names{};
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = pattern_name(k);
  return names;
}();

// "!", the pattern's name, "g" and the length. A note byte calls one of 96 patterns, whose names
// have two letters at most, so the text is put together whole in a short text.
void write_pattern_call(Converter& c, std::uint8_t b) {
  constexpr std::size_t NAME_ROOM = 2;
  static_assert(CALLED_PATTERN_COUNT <= 26 * 26, "the called patterns' names fit the room");
  static_assert(1 + NAME_ROOM + 1 + sizeof(LengthText) <= SHORT_TEXT);
  const PatternName& name = CALLED_PATTERNS[b - FIRST_NOTE];
  const std::int32_t length = c.stream.state.cur_length;
  const LengthText& text = LENGTH_TEXTS[c.options.ticks ? 1 : 0][static_cast<std::size_t>(length)];
  ShortText t;
  t.bytes[0] = '!';
  std::memcpy(t.bytes + 1, name.letters, NAME_ROOM);
  t.bytes[1 + name.size] = 'g';
  std::memcpy(t.bytes + 2 + name.size, &text, sizeof text);
  t.size = static_cast<std::uint8_t>(2 + name.size + text.size);
  emit(c, t);
  advance_bar(c, length);
}

bool push_frame(Converter& c, LoopFrame frame) {
  if (c.stream.stack_depth == MAX_FRAMES) {
    set_fault(c.fault, FAULT_STACK_FULL, c.stream.event_at);
    return false;
  }
  c.stream.loop_stack[static_cast<std::size_t>(c.stream.stack_depth++)] = frame;
  return true;
}

std::int8_t signed_byte(std::uint8_t b) {
  return static_cast<std::int8_t>(b);
}

void length_case(Converter& c, int length) {
  set_length(c.stream.state, c.stream.state.cur_length, length);
}

// A note, or in call mode the call of a pattern: "!", its name, "g" and the length.
void note_case(Converter& c, std::uint8_t b) {
  // Notes and pattern calls move no loop point: the first walk of a part passes them by.
  if (!c.stream.writes_text) return;
  if ((c.stream.state.call_mode & CALL_MODE_PATTERNS) != 0) {
    write_pattern_call(c, b);
  } else {
    write_note(c, b - NOTE_BYTE_BIAS, c.stream.state.cur_length);
  }
}

void note_command_case(Converter& c, Bytes operands) {
  const int n = operands[0];
  write_note(c, n < 128 ? n : n - NOTE_BYTE_BIAS, c.stream.state.cur_length);
}

void brace_open_case(Converter& c, std::uint8_t b) {
  emit(c, EVENT_BYTES[b].letter_text());
  c.stream.state.in_brace = true;
}

// The terminator ends the walk, or one pass of the stream that the top frame called: the called
// stream's terminators repeat it until the count runs out, then return after the call.
bool terminator_case(Converter& c, std::uint32_t& next) {
  if (c.stream.stack_depth == 0) return false;
  LoopFrame& frame = c.stream.loop_stack[static_cast<std::size_t>(c.stream.stack_depth - 1)];
  if (frame.pushed_by != FrameKind::call) {
    set_fault(c.fault, FAULT_TERMINATOR_IN_LOOP, c.stream.event_at);
    return false;
  }
  end_pass(c, c.stream.event_at);
  if (--frame.count == 0) {
    next = static_cast<std::uint32_t>(frame.return_offset);
    --c.stream.stack_depth;
    request_line_break(c.stream.state);
  } else {
    next = static_cast<std::uint32_t>(frame.target);
    begin_pass(c, next);
  }
  return true;
}

bool call_case(Converter& c, Bytes operands, std::uint32_t& next) {
  const std::uint16_t target = u16_of(operands[0], operands[1]);
  const std::uint8_t count = operands[2];
  if (count == 0) {
    set_fault(c.fault, FAULT_CALL_COUNT_ZERO, c.stream.event_at);
    return false;
  }
  const auto back = static_cast<std::uint16_t>(next);
  if (!push_frame(c, {count, back, target, FrameKind::call})) return false;
  next = target;
  begin_pass(c, next);
  return true;
}

// A loop is written once, not unrolled: the frame only keeps the count for the close.
bool loop_open_case(Converter& c, std::uint8_t b, Bytes operands) {
  if (!push_frame(c, {operands[0], 0, 0, FrameKind::loop_open})) return false;
  emit(c, EVENT_BYTES[b].letter_text());
  return true;
}

bool loop_close_case(Converter& c, std::uint8_t b) {
  if (c.stream.stack_depth == 0 ||
      c.stream.loop_stack[static_cast<std::size_t>(c.stream.stack_depth - 1)].pushed_by !=
          FrameKind::loop_open) {
    set_fault(c.fault, FAULT_UNMATCHED_LOOP_CLOSE, c.stream.event_at);
    return false;
  }
  const LoopFrame& frame = c.stream.loop_stack[static_cast<std::size_t>(--c.stream.stack_depth)];
  emit(c, EVENT_BYTES[b].letter_text(), frame.count & 0xFF);
  return true;
}

// The letter and the operands as read, each in decimal, separated by commas.
void value_case(Converter& c, std::uint8_t b, Bytes operands) {
  const EventByte& e = EVENT_BYTES[b];
  switch (e.operands) {
    case Operands::u8: emit(c, e.letter_text(), operands[0]); break;
    case Operands::s8: emit(c, e.letter_text(), signed_byte(operands[0])); break;
    case Operands::four_u8:
      emit(c, e.letter_text(), operands[0], ","sv, operands[1], ","sv, operands[2], ","sv,
           operands[3]);
      break;
    default: emit(c, e.letter_text()); break;
  }
}

// The quantize value from its operand a: (2374 - 24a) / 99, truncated toward 0.
void quantize_case(Converter& c, std::uint8_t b, Bytes operands) {
  emit(c, EVENT_BYTES[b].letter_text(), (2374 - 24 * operands[0]) / 99);
}

void call_mode_case(Converter& c, std::uint8_t b, Bytes operands) {
  c.stream.state.call_mode = operands[0];
  emit(c, EVENT_BYTES[b].letter_text(), c.stream.state.call_mode);
}

void octave_shift_case(Converter& c, Bytes operands) {
  const int x = signed_byte(operands[0]);
  if (x < 0) {
    emit(c, "("sv, -x);
  } else {
    emit(c, ")"sv, x);
  }
}

}  // namespace

// One case for each event, and no default: an event added to the table without its case here
// does not compile.
bool take_full_way(Converter& c, Event event, std::uint8_t b, Bytes operands, std::uint32_t& next) {
  switch (event) {
    case Event::terminator: return terminator_case(c, next);
    case Event::length: length_case(c, b); return true;
    case Event::long_length: length_case(c, long_length(operands[0])); return true;
    case Event::note: note_case(c, b); return true;
    case Event::rest: write_note(c, REST, c.stream.state.cur_length); return true;
    case Event::quantize: quantize_case(c, b, operands); return true;
    case Event::end_with_loop:
      c.stream.state.loop_point = u16_of(operands[0], operands[1]);
      return false;
    case Event::call: return call_case(c, operands, next);
    case Event::loop_open: return loop_open_case(c, b, operands);
    case Event::loop_close: return loop_close_case(c, b);
    case Event::value: value_case(c, b, operands); return true;
    case Event::note_command: note_command_case(c, operands); return true;
    case Event::brace_offset: c.stream.state.brace_offset = signed_byte(operands[0]); return true;
    case Event::brace_open: brace_open_case(c, b); return true;
    case Event::brace_close: write_brace_close(c); return true;
    case Event::call_mode: call_mode_case(c, b, operands); return true;
    case Event::tie_on:
    case Event::tie_off:
      // The walker always takes the tie events quickly, whatever the state: none comes here.
      assert(false && "the tie events are taken quickly");
      return true;
    case Event::octave_shift: octave_shift_case(c, operands); return true;
    case Event::skip: return true;
  }
  return true;
}

}  // namespace tobrel
