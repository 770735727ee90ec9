// The stream walker: turns one event stream into MML text, expanding calls.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

// Ten calls of count 255 nested in each other would keep a walk busy for years; a song whose walks
// handle more events than this in all is at fault. The limit is the song's, not each walk's, or
// thousands of streams each just inside it would add up to hours.
inline constexpr std::uint64_t MAX_EVENTS = std::uint64_t{1} << 28;

inline constexpr const char* FAULT_EVENT_LIMIT = "the song passes 268435456 events";
inline constexpr const char* FAULT_TERMINATOR_IN_LOOP = "stream ends inside a loop";

// Walks from `start` until the stream's terminator or the end-with-loop command, or a fault.
void walk_stream(Converter& c, std::uint32_t start);

// The next piece of part text starts a new line.
void request_line_break(StreamWalk& stream);

}  // namespace tobrel
