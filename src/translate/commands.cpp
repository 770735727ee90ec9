// The commands' cases that take more than a line of the walker. Operands are written exactly as
// read; only the quantize command computes its value.
#include "translate/commands.h"

#include "core/reader.h"
#include "mml/emitter.h"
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

std::int8_t signed_byte(std::uint8_t b) {
  return static_cast<std::int8_t>(b);
}

}  // namespace

void call(Converter& c, Bytes operands, std::uint32_t& cursor) {
  const std::uint16_t target = u16_of(operands[0], operands[1]);
  const std::uint8_t count = operands[2];
  if (count == 0) {
    set_fault(c, FAULT_CALL_COUNT_ZERO, c.event_at);
    return;
  }
  const auto back = static_cast<std::uint16_t>(cursor);
  if (!push_frame(c, {count, back, target, FrameKind::call})) return;
  cursor = target;
  begin_pass(c, cursor);
}

void open_loop(Converter& c, const EventByte& e, Bytes operands) {
  if (push_frame(c, {operands[0], 0, 0, FrameKind::loop_open})) emit(c, e.letter_text());
}

void close_loop(Converter& c, const EventByte& e) {
  if (c.stack_depth == 0 ||
      c.loop_stack[static_cast<std::size_t>(c.stack_depth - 1)].pushed_by != FrameKind::loop_open) {
    set_fault(c, FAULT_UNMATCHED_LOOP_CLOSE, c.event_at);
    return;
  }
  const LoopFrame& frame = c.loop_stack[static_cast<std::size_t>(--c.stack_depth)];
  emit(c, e.letter_text(), frame.count & 0xFF);
}

void write_values(Converter& c, const EventByte& e, Bytes operands) {
  switch (e.operands) {
    case Operands::u8: emit(c, e.letter_text(), operands[0]); return;
    case Operands::s8: emit(c, e.letter_text(), signed_byte(operands[0])); return;
    case Operands::four_u8:
      emit(c, e.letter_text(), operands[0], ","sv, operands[1], ","sv, operands[2], ","sv,
           operands[3]);
      return;
    default: emit(c, e.letter_text()); return;
  }
}

void write_quantize(Converter& c, const EventByte& e, Bytes operands) {
  emit(c, e.letter_text(), (2374 - 24 * operands[0]) / 99);
}

void write_octave_shift(Converter& c, Bytes operands) {
  const int x = signed_byte(operands[0]);
  if (x < 0) {
    emit(c, "("sv, -x);
  } else {
    emit(c, ")"sv, x);
  }
}

}  // namespace tobrel
