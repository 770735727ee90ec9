// Resetting the stream state between walks, and recording faults.
#include "core/converter.h"

namespace tobrel {

void reset_stream_state(Converter& c) {
  c.loop_stack.fill(LoopFrame{});
  c.stack_depth = 0;
  c.cur_length = 4;
  c.call_mode = 0;
  c.tie = 0;
  c.octave = -1;
  c.in_brace = 0;
  c.brace_offset = 0;
  c.brace_length = 0;
  c.loop_point = 0;
  c.bar_pos = 0;
  c.column = 0;
  c.force_break = 0;
  c.writes_text = true;
  pass_cache_clear(c.passes);
}

void set_fault(Converter& c, const char* what, std::uint32_t offset) {
  if (c.fault.what != nullptr) return;
  c.fault.what = what;
  c.fault.offset = offset;
}

std::string fault_line(const Fault& fault) {
  return std::string(fault.what) + " in " + fault.where + " at offset " +
         std::to_string(fault.offset);
}

}  // namespace tobrel
