// One case per command byte. Operands are read in their order in the stream and written exactly
// as read; only the quantize (0xE1), note (0xEC) and octave-shift (0xFB) commands compute a value.
#include "translate/commands.h"

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_writer.h"
#include "translate/event_bytes.h"
#include "translate/pass_replay.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

bool push_frame(Converter& c, LoopFrame frame) {
  if (c.stack_depth == MAX_FRAMES) {
    set_fault(c, FAULT_STACK_FULL, c.event_at);
    return false;
  }
  c.loop_stack[static_cast<std::size_t>(c.stack_depth++)] = frame;
  return true;
}

// The called stream's terminators repeat it until the count runs out, then return here.
Flow call(Converter& c, std::uint32_t& cursor) {
  const std::uint16_t target = read_u16(c, cursor);
  const std::uint8_t count = read_u8(c, cursor);
  if (count == 0) {
    set_fault(c, FAULT_CALL_COUNT_ZERO, c.event_at);
    return Flow::go_on;
  }
  const auto back = static_cast<std::uint16_t>(cursor);
  if (!push_frame(c, {count, back, target, FrameKind::call})) return Flow::go_on;
  cursor = target;
  begin_pass(c, cursor);
  return Flow::go_on;
}

// A loop is written once, not unrolled: the frame only keeps the count for the close.
Flow open_loop(Converter& c, std::uint32_t& cursor) {
  const std::uint8_t count = read_u8(c, cursor);
  const auto body = static_cast<std::uint16_t>(cursor);
  if (push_frame(c, {count, body, 0, FrameKind::loop_open})) emit(c, "["sv);
  return Flow::go_on;
}

Flow close_loop(Converter& c) {
  if (c.stack_depth == 0 ||
      c.loop_stack[static_cast<std::size_t>(c.stack_depth - 1)].pushed_by != FrameKind::loop_open) {
    set_fault(c, FAULT_UNMATCHED_LOOP_CLOSE, c.event_at);
    return Flow::go_on;
  }
  const LoopFrame& frame = c.loop_stack[static_cast<std::size_t>(--c.stack_depth)];
  emit(c, "]"sv, frame.count & 0xFF);
  return Flow::go_on;
}

// "E" and "Y" take four values, written in the order they are read: as bytes, whose decimal texts
// come from a table.
Flow four_values(Converter& c, std::string_view letter, std::uint32_t& cursor) {
  const std::uint8_t a = read_u8(c, cursor);
  const std::uint8_t b = read_u8(c, cursor);
  const std::uint8_t d = read_u8(c, cursor);
  const std::uint8_t e = read_u8(c, cursor);
  emit(c, letter, a, ","sv, b, ","sv, d, ","sv, e);
  return Flow::go_on;
}

Flow skip(Converter& c, std::uint32_t& cursor, int bytes) {
  for (int i = 0; i < bytes; ++i) read_u8(c, cursor);
  return Flow::go_on;
}

Flow note_command(Converter& c, std::uint32_t& cursor) {
  const int n = read_u8(c, cursor);
  write_note(c, n < 128 ? n : n - 116, c.walk.cur_length);
  return Flow::go_on;
}

Flow octave_shift(Converter& c, std::uint32_t& cursor) {
  const int x = read_s8(c, cursor);
  if (x < 0) {
    emit(c, "("sv, -x);
  } else {
    emit(c, ")"sv, x);
  }
  return Flow::go_on;
}

Flow set_brace_offset(Converter& c, std::uint32_t& cursor) {
  c.walk.brace_offset = read_s8(c, cursor);
  return skip(c, cursor, 1);
}

}  // namespace

Flow run_command(Converter& c, std::uint8_t b, std::uint32_t& cursor) {
  switch (b) {
    case REST_BYTE: write_note(c, REST, c.walk.cur_length); return Flow::go_on;
    case 0xE1: emit(c, "q"sv, (2374 - 24 * read_u8(c, cursor)) / 99); return Flow::go_on;
    case END_WITH_LOOP: c.walk.loop_point = read_u16(c, cursor); return Flow::end_stream;
    case 0xE3: return call(c, cursor);
    case 0xE4: return open_loop(c, cursor);
    case 0xE5: return close_loop(c);
    case 0xE6: emit(c, "_"sv, read_s8(c, cursor)); return Flow::go_on;
    case 0xE7: emit(c, "T"sv, read_u8(c, cursor)); return Flow::go_on;
    case 0xE8: emit(c, "@"sv, read_u8(c, cursor)); return Flow::go_on;
    case 0xE9: emit(c, "V"sv, read_u8(c, cursor)); return Flow::go_on;
    case 0xEA: return four_values(c, "E"sv, cursor);
    case 0xEB: emit(c, "D"sv, read_s8(c, cursor)); return Flow::go_on;
    case 0xEC: return note_command(c, cursor);
    case 0xED: return set_brace_offset(c, cursor);
    case BRACE_OPEN:
      emit(c, "{"sv);
      c.walk.in_brace = true;
      return Flow::go_on;
    case BRACE_CLOSE: write_brace_close(c); return Flow::go_on;
    case 0xF0:
      c.walk.call_mode = read_u8(c, cursor);
      emit(c, "="sv, c.walk.call_mode);
      return Flow::go_on;
    case 0xF1: return four_values(c, "Y"sv, cursor);
    case 0xF2: return skip(c, cursor, 1);
    case 0xF3:
    case 0xF4:
    case 0xF5: return skip(c, cursor, 2);
    case 0xF6: emit(c, ":"sv); return Flow::go_on;
    case TIE_ON: c.walk.tie = true; return Flow::go_on;
    case TIE_OFF: c.walk.tie = false; return Flow::go_on;
    case 0xFA: emit(c, "v"sv, read_u8(c, cursor)); return Flow::go_on;
    case 0xFB: return octave_shift(c, cursor);
    default: return Flow::go_on;  // 0xF7 and 0xFC to 0xFF take no operand and write nothing
  }
}

}  // namespace tobrel
