// The song header: the part table, the pattern table offset and the title offsets.
#pragma once

#include "core/converter.h"

namespace tobrel {

// Fills the header fields of `c` from its image. Returns false, with the fault recorded, when the
// file is too short for its header.
bool read_header(Converter& c);

}  // namespace tobrel
