// Remembering and replaying passes of called streams. This keeps songs whose calls expand to
// megabytes of text close to the cost of writing that text.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

// What a pass of the stream at `target` that begins now starts from: the key it is remembered
// and looked up by.
PassKey pass_key(const StreamWalk& stream, std::uint32_t target);

// The cursor has just moved to the start of a new pass in the top frame. A pass seen before from
// the same state is replayed: its text copied, the state set to where it ended, and the cursor
// put on its closing terminator. A replay that would cross a limit of the walk is not made, so
// the walk itself finds the exact event at which the limit is crossed. While the cache's credit is
// spent (core/pass_cache.h), the pass is walked and not remembered.
void begin_pass(Converter& c, std::uint32_t& cursor);

// The top frame's terminator has been read at `at`: the pass it closes is remembered.
void end_pass(Converter& c, std::uint32_t at);

}  // namespace tobrel
