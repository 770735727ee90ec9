// One case per command byte. Operands are read in their order in the stream and written exactly
// as read; only the quantize (0xE1), note (0xEC) and octave-shift (0xFB) commands compute a value.
#include "translate/commands.h"

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_writer.h"
#include "translate/pass_replay.h"

namespace tobrel {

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
int call(Converter& c, std::uint32_t& cursor) {
  const std::uint16_t target = read_u16(c, cursor);
  const std::uint8_t count = read_u8(c, cursor);
  if (count == 0) {
    set_fault(c, FAULT_CALL_COUNT_ZERO, c.event_at);
    return GO_ON;
  }
  const auto back = static_cast<std::uint16_t>(cursor);
  if (!push_frame(c, {count, back, target, FrameKind::call})) return GO_ON;
  cursor = target;
  begin_pass(c, cursor);
  return GO_ON;
}

// A loop is written once, not unrolled: the frame only keeps the count for the close.
int open_loop(Converter& c, std::uint32_t& cursor) {
  const std::uint8_t count = read_u8(c, cursor);
  const auto body = static_cast<std::uint16_t>(cursor);
  if (push_frame(c, {count, body, 0, FrameKind::loop_open})) emit(c, "[");
  return GO_ON;
}

int close_loop(Converter& c) {
  if (c.stack_depth == 0 ||
      c.loop_stack[static_cast<std::size_t>(c.stack_depth - 1)].pushed_by != FrameKind::loop_open) {
    set_fault(c, FAULT_UNMATCHED_LOOP_CLOSE, c.event_at);
    return GO_ON;
  }
  const LoopFrame& frame = c.loop_stack[static_cast<std::size_t>(--c.stack_depth)];
  emit(c, "]", frame.count & 0xFF);
  return GO_ON;
}

int close_brace(Converter& c) {
  char area[LENGTH_TEXT_SIZE];
  emit(c, "}", format_length(c, c.brace_length, area), tie_mark(c));
  c.in_brace = 0;
  advance_bar(c, c.brace_length);
  return GO_ON;
}

// "E" and "Y" take four values, written in the order they are read.
int four_values(Converter& c, const char* letter, std::uint32_t& cursor) {
  const int a = read_u8(c, cursor);
  const int b = read_u8(c, cursor);
  const int d = read_u8(c, cursor);
  const int e = read_u8(c, cursor);
  emit(c, letter, a, ",", b, ",", d, ",", e);
  return GO_ON;
}

int skip(Converter& c, std::uint32_t& cursor, int bytes) {
  for (int i = 0; i < bytes; ++i) read_u8(c, cursor);
  return GO_ON;
}

int note_command(Converter& c, std::uint32_t& cursor) {
  const int n = read_u8(c, cursor);
  write_note(c, n < 128 ? n : n - 116, c.cur_length);
  return GO_ON;
}

int octave_shift(Converter& c, std::uint32_t& cursor) {
  const int x = read_s8(c, cursor);
  if (x < 0) {
    emit(c, "(", -x);
  } else {
    emit(c, ")", x);
  }
  return GO_ON;
}

int set_brace_offset(Converter& c, std::uint32_t& cursor) {
  c.brace_offset = read_s8(c, cursor);
  return skip(c, cursor, 1);
}

}  // namespace

int run_command(Converter& c, std::uint8_t b, std::uint32_t& cursor) {
  switch (b) {
    case 0xE0: write_note(c, REST, c.cur_length); return GO_ON;
    case 0xE1: emit(c, "q", (2374 - 24 * read_u8(c, cursor)) / 99); return GO_ON;
    case 0xE2: c.loop_point = read_u16(c, cursor); return END_STREAM;
    case 0xE3: return call(c, cursor);
    case 0xE4: return open_loop(c, cursor);
    case 0xE5: return close_loop(c);
    case 0xE6: emit(c, "_", read_s8(c, cursor)); return GO_ON;
    case 0xE7: emit(c, "T", read_u8(c, cursor)); return GO_ON;
    case 0xE8: emit(c, "@", read_u8(c, cursor)); return GO_ON;
    case 0xE9: emit(c, "V", read_u8(c, cursor)); return GO_ON;
    case 0xEA: return four_values(c, "E", cursor);
    case 0xEB: emit(c, "D", read_s8(c, cursor)); return GO_ON;
    case 0xEC: return note_command(c, cursor);
    case 0xED: return set_brace_offset(c, cursor);
    case 0xEE:
      emit(c, "{");
      c.in_brace = 1;
      return GO_ON;
    case 0xEF: return close_brace(c);
    case 0xF0:
      c.call_mode = read_u8(c, cursor);
      emit(c, "=", c.call_mode);
      return GO_ON;
    case 0xF1: return four_values(c, "Y", cursor);
    case 0xF2: return skip(c, cursor, 1);
    case 0xF3:
    case 0xF4:
    case 0xF5: return skip(c, cursor, 2);
    case 0xF6: emit(c, ":"); return GO_ON;
    case 0xF8: c.tie = 1; return GO_ON;
    case 0xF9: c.tie = 0; return GO_ON;
    case 0xFA: emit(c, "v", read_u8(c, cursor)); return GO_ON;
    case 0xFB: return octave_shift(c, cursor);
    default: return GO_ON;  // 0xF7 and 0xFC to 0xFF take no operand and write nothing
  }
}

}  // namespace tobrel
