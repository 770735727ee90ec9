// Resetting the stream state between walks, and recording faults.
#include "core/converter.h"

namespace tobrel {

void reset_stream_state(Converter& c) {
  c.loop_stack.fill(LoopFrame{});
  c.stack_depth = 0;
  c.walk = WalkState{};
  c.writes_text = true;
  buffer_clear(c.text);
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
