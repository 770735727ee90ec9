// The cases of the events that the walker does not take at once. Operands are written exactly as
// read; only the quantize command computes its value.
#include "translate/commands.h"

#include <array>
#include <cstring>

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_writer.h"
#include "translate/pass_replay.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// The names of the patterns that note bytes call, worked out by the compiler.
constexpr std::array<PatternName, CALLED_PATTERN_COUNT> CALLED_PATTERNS = [] {
  std::array<PatternName, CALLED_PATTERN_COUNT> names{};
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = pattern_name(k);
  return names;
}();

bool push_frame(StreamWalk& stream, Fault& fault, LoopFrame frame) {
  if (stream.stack_depth == MAX_FRAMES) {
    set_fault(fault, FAULT_STACK_FULL, stream.event_at);
    return false;
  }
  stream.loop_stack[static_cast<std::size_t>(stream.stack_depth++)] = frame;
  return true;
}

std::int8_t signed_byte(std::uint8_t b) {
  return static_cast<std::int8_t>(b);
}

std::int32_t event_offset(const Converter& c) {
  return static_cast<std::int32_t>(c.stream.event_at);
}

// The call's text of `size` bytes stored in the room at hand, told as the call and its length of
// `length_size` bytes.
[[gnu::noinline]] bool tell_pattern_call(Converter& c, std::size_t size, std::size_t name_size,
                                         std::size_t length_size) {
  const std::uint64_t at = piece_position(c);
  const bool goes_on = emit_stored(c, size);
  if (piece_position(c) > at) {
    tell_pieces_since(c, at, event_offset(c),
                      {{PieceKind::pattern_call, 2 + name_size}, {PieceKind::length, length_size}});
  }
  return goes_on;
}

}  // namespace

// A note byte calls one of 96 patterns, whose names have two letters at most, so the text is put
// together whole in a short text, with the bar space after it when the call ends on a bar line.
// Both are counted at once when they fit on the line; else the call and the bar space go out as
// pieces of their own, so that the line breaks between them.
bool write_pattern_call(Converter& c, std::uint8_t b) {
  constexpr std::size_t NAME_ROOM = 2;
  static_assert(CALLED_PATTERN_COUNT <= 26 * 26, "the called patterns' names fit the room");
  static_assert(1 + NAME_ROOM + 1 + sizeof(LengthText) + 1 <= SHORT_TEXT);
  const PatternName& name = CALLED_PATTERNS[b - FIRST_NOTE];
  StreamWalk& s = c.stream;
  const std::int32_t length = s.state.cur_length;
  const LengthText& text = LENGTH_TEXTS[c.options.ticks ? 1 : 0][static_cast<std::size_t>(length)];
  const QuickRoom room = buffer_quick_room(s.text);
  char* const at = room.at;
  at[0] = '!';
  std::memcpy(at + 1, name.letters, NAME_ROOM);
  at[1 + name.size] = 'g';
  std::memcpy(at + 2 + name.size, &text, sizeof text);
  const std::size_t size = std::size_t{2} + name.size + text.size;
  at[size] = BAR_SPACE;
  if (s.pieces != nullptr) [[unlikely]] {
    return tell_pattern_call(c, size, name.size, text.size) && advance_bar(c, length);
  }
  const auto pos = static_cast<std::int32_t>(bar_position_after(s.state.bar_pos, length));
  const std::size_t whole = size + (pos == 0 ? 1 : 0);
  if (static_cast<std::int64_t>(whole) <= s.line.room && whole <= room.size) [[likely]] {
    quick_commit(s, whole);
    s.state.bar_pos = pos;
    return true;
  }
  return emit_stored(c, size) && advance_bar(c, length);
}

bool note_command_case(Converter& c, Bytes operands) {
  const int n = operands[0];
  const int note = n < 128 ? n : n - NOTE_BYTE_BIAS;
  return write_note(c, note, note_info(note), event_place(c));
}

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
    request_line_break(c.stream);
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
  if (!push_frame(c.stream, c.fault, {count, back, target, FrameKind::call})) return false;
  next = target;
  begin_pass(c, next);
  return true;
}

bool loop_open_case(Converter& c, std::uint8_t b, Bytes operands) {
  if (!push_frame(c.stream, c.fault, {operands[0], 0, 0, FrameKind::loop_open})) return false;
  return emit_as(c, PieceKind::loop, event_offset(c), EVENT_BYTES[b].letter_text());
}

bool loop_close_case(Converter& c, std::uint8_t b) {
  if (c.stream.stack_depth == 0 ||
      c.stream.loop_stack[static_cast<std::size_t>(c.stream.stack_depth - 1)].pushed_by !=
          FrameKind::loop_open) {
    set_fault(c.fault, FAULT_UNMATCHED_LOOP_CLOSE, c.stream.event_at);
    return false;
  }
  const LoopFrame& frame = c.stream.loop_stack[static_cast<std::size_t>(--c.stream.stack_depth)];
  return emit_as(c, PieceKind::loop, event_offset(c), EVENT_BYTES[b].letter_text(),
                 frame.count & 0xFF);
}

bool value_case(Converter& c, std::uint8_t b, Bytes operands) {
  const EventByte& e = EVENT_BYTES[b];
  switch (e.operands) {
    case Operands::u8:
    case Operands::s8: return byte_value_case(c, b, operands[0], event_place(c));
    case Operands::four_u8:
      return emit_as(c, PieceKind::command, event_offset(c), e.letter_text(), operands[0], ","sv,
                     operands[1], ","sv, operands[2], ","sv, operands[3]);
    default: return emit_as(c, PieceKind::command, event_offset(c), e.letter_text());
  }
}

bool quantize_case(Converter& c, std::uint8_t b, Bytes operands) {
  return emit_as(c, PieceKind::command, event_offset(c), EVENT_BYTES[b].letter_text(),
                 (2374 - 24 * operands[0]) / 99);
}

bool call_mode_case(Converter& c, std::uint8_t b, Bytes operands) {
  WalkState& w = c.stream.state;
  w.form = static_cast<std::uint8_t>(
      (w.form & ~note_form::CALLS_PATTERNS) |
      ((operands[0] & CALL_MODE_PATTERNS) != 0 ? note_form::CALLS_PATTERNS : 0));
  return emit_as(c, PieceKind::command, event_offset(c), EVENT_BYTES[b].letter_text(), operands[0]);
}

bool octave_shift_case(Converter& c, Bytes operands) {
  const int x = signed_byte(operands[0]);
  return x < 0 ? emit_as(c, PieceKind::command, event_offset(c), "("sv, -x)
               : emit_as(c, PieceKind::command, event_offset(c), ")"sv, x);
}

void brace_offset_case(WalkState& w, Bytes operands) {
  w.brace_offset = signed_byte(operands[0]);
}

void end_with_loop_case(StreamWalk& stream, Bytes operands) {
  stream.loop_point = u16_of(operands[0], operands[1]);
}

}  // namespace tobrel
