// Resetting the walk of a stream, and recording faults.
#include "core/converter.h"

namespace tobrel {

void reset_stream(StreamWalk& stream) {
  stream.loop_stack.fill(LoopFrame{});
  stream.stack_depth = 0;
  stream.state = WalkState{};
  // A walk without text has to clear this after the reset, not before.
  stream.writes_text = true;
  // Keeps the allocated capacity for the next text.
  buffer_clear(stream.text);
  pass_cache_clear(stream.passes);
}

void set_fault(Converter& c, const char* what, std::uint32_t offset) {
  // A non-null `what` doubles as the mark of a recorded fault.
  if (c.fault.what != nullptr) return;
  c.fault.what = what;
  c.fault.offset = offset;
}

// Call only once a fault is recorded: std::string must not be built from a null `what`.
std::string fault_line(const Fault& fault) {
  return std::string(fault.what) + " in " + fault.where + " at offset " +
         std::to_string(fault.offset);
}

}  // namespace tobrel
