// The stream walker: turns one event stream into MML text, expanding calls.
#pragma once

#include <cstdint>

#include "driver/converter.h"

namespace tobrel {

// Ten calls of count 255 nested in each other would keep a walk busy for years; a walk that
// handles more events than this is a fault of the song.
inline constexpr std::uint64_t MAX_EVENTS = std::uint64_t{1} << 28;

inline constexpr const char* FAULT_EVENT_LIMIT = "more than 268435456 events in one walk";
inline constexpr const char* FAULT_TERMINATOR_IN_LOOP = "stream ends inside a loop";

// Walks from `start` until the stream's terminator or the end-with-loop command, or a fault.
void walk_stream(Converter& c, std::uint32_t start);

// The next piece of part text starts a new line.
void request_line_break(Converter& c);

}  // namespace tobrel
