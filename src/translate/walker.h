// The stream walker: turns one event stream into MML text, expanding calls.
#pragma once

#include <cstdint>

#include "core/converter.h"

namespace tobrel {

// Walks from `start` until the stream's terminator or the end-with-loop command, or a fault.
void walk_stream(Converter& c, std::uint32_t start);

}  // namespace tobrel
