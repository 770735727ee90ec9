// The walker's loop: the quick events of the stretch ahead, then one event the full way,
// dispatched on the table of event bytes, its operands checked once against the image.
#include "translate/walker.h"

#include <array>
#include <cstring>

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_writer.h"
#include "translate/commands.h"
#include "translate/event_bytes.h"
#include "translate/pass_replay.h"
#include "translate/quick_events.h"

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
  const std::int32_t length = c.walk.cur_length;
  const LengthText& text = LENGTH_TEXTS[c.ticks ? 1 : 0][static_cast<std::size_t>(length)];
  ShortText t;
  t.bytes[0] = '!';
  std::memcpy(t.bytes + 1, name.letters, NAME_ROOM);
  t.bytes[1 + name.size] = 'g';
  std::memcpy(t.bytes + 2 + name.size, &text, sizeof text);
  t.size = static_cast<std::uint8_t>(2 + name.size + text.size);
  emit(c, t);
  advance_bar(c, length);
}

// Inside a brace group a length is the group's as well.
void set_length(Converter& c, int length) {
  c.walk.cur_length = length;
  if (c.walk.in_brace) c.walk.brace_length = length;
}

// Returns true when the walk ends.
bool end_pass_or_stream(Converter& c, std::uint32_t& cursor) {
  if (c.stack_depth == 0) return true;
  LoopFrame& frame = c.loop_stack[static_cast<std::size_t>(c.stack_depth - 1)];
  if (frame.pushed_by != FrameKind::call) {
    set_fault(c, FAULT_TERMINATOR_IN_LOOP, c.event_at);
    return true;
  }
  end_pass(c, c.event_at);
  if (--frame.count == 0) {
    cursor = static_cast<std::uint32_t>(frame.return_offset);
    --c.stack_depth;
    request_line_break(c);
  } else {
    cursor = static_cast<std::uint32_t>(frame.target);
    begin_pass(c, cursor);
  }
  return false;
}

// One event the full way; returns false when the walk ends.
bool walk_event(Converter& c, std::span<const std::uint8_t> image, std::uint32_t& cursor) {
  c.event_at = cursor;
  if (++c.events > MAX_EVENTS) {
    set_fault(c, FAULT_EVENT_LIMIT, cursor);
    return false;
  }
  // The loop point is marked before the text of the event that begins there, never on an
  // operand byte; offsets past 64 KiB are never marked.
  if (cursor == static_cast<std::uint32_t>(c.walk.loop_point) && c.walk.loop_point != 0) {
    emit(c, " L "sv);
    c.walk.loop_point = 0;
  }
  std::uint8_t b = 0;
  if (!byte_at(image, cursor, b)) {
    set_fault(c, FAULT_END_OF_FILE, cursor);
    return false;
  }
  const EventCase event = EVENT_CASES[b];
  Bytes operands;
  if (!take_operands(c, image, cursor, event.operand_size, operands)) return false;
  cursor += 1 + event.operand_size;
  const EventByte& e = EVENT_BYTES[b];
  switch (event.event) {
    case Event::terminator: return !end_pass_or_stream(c, cursor);
    case Event::length: set_length(c, b); return true;
    case Event::long_length: set_length(c, long_length(operands[0])); return true;
    case Event::note:
      // Notes and pattern calls move no loop point: the first walk of a part passes them by.
      if (!c.writes_text) return true;
      if ((c.walk.call_mode & CALL_MODE_PATTERNS) != 0) {
        write_pattern_call(c, b);
      } else {
        write_note(c, b - NOTE_BYTE_BIAS, c.walk.cur_length);
      }
      return true;
    case Event::rest: write_note(c, REST, c.walk.cur_length); return true;
    case Event::quantize: write_quantize(c, e, operands); return true;
    case Event::end_with_loop: c.walk.loop_point = u16_of(operands[0], operands[1]); return false;
    case Event::call: call(c, operands, cursor); return true;
    case Event::loop_open: open_loop(c, e, operands); return true;
    case Event::loop_close: close_loop(c, e); return true;
    case Event::value: write_values(c, e, operands); return true;
    case Event::note_command: {
      const int n = operands[0];
      write_note(c, n < 128 ? n : n - NOTE_BYTE_BIAS, c.walk.cur_length);
      return true;
    }
    case Event::brace_offset:
      c.walk.brace_offset = static_cast<std::int8_t>(operands[0]);
      return true;
    case Event::brace_open:
      emit(c, e.letter_text());
      c.walk.in_brace = true;
      return true;
    case Event::brace_close: write_brace_close(c); return true;
    case Event::call_mode:
      c.walk.call_mode = operands[0];
      emit(c, e.letter_text(), c.walk.call_mode);
      return true;
    case Event::tie_on: c.walk.tie = true; return true;
    case Event::tie_off: c.walk.tie = false; return true;
    case Event::octave_shift: write_octave_shift(c, operands); return true;
    case Event::skip: return true;
  }
  return true;
}

}  // namespace

void request_line_break(Converter& c) {
  c.walk.force_break = true;
}

void walk_stream(Converter& c, std::uint32_t start) {
  std::uint32_t cursor = start;
  const std::span<const std::uint8_t> image = c.song.image;
  while (c.fault.what == nullptr) {
    // The cursor of the full way has its address taken; the quick events move a copy of it, which
    // the stores of the text cannot change.
    std::uint32_t at = cursor;
    walk_quick_events(c, image, at);
    cursor = at;
    if (!walk_event(c, image, cursor)) return;
  }
}

}  // namespace tobrel
