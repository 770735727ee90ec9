// Remembering and replaying passes of called streams. This keeps songs whose calls expand to
// megabytes of text close to the cost of writing that text.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

// A stream that has remembered this many passes without replaying one is walked on without the
// cache: its passes start from states that do not come again, such as the ever longer line of a
// pattern, which is never wrapped, and looking each of them up would cost more than the walk.
inline constexpr std::size_t MAX_PASSES_UNREPLAYED = std::size_t{1} << 12;

// The cursor has just moved to the start of a new pass in the top frame. A pass seen before from
// the same state is replayed: its text copied, the state set to where it ended, and the cursor
// put on its closing terminator. A replay that would cross a limit of the walk is not made, so
// the walk itself finds the exact event at which the limit is crossed.
void begin_pass(Converter& c, std::uint32_t& cursor);

// The top frame's terminator has been read at `at`: the pass it closes is remembered.
void end_pass(Converter& c, std::uint32_t at);

}  // namespace tobrel
