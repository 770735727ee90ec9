// The whole document of one song.
#pragma once

#include "core/converter.h"

namespace tobrel {

// Writes the whole document for the loaded image to `c.out`. Returns STATUS_OK, or
// STATUS_MALFORMED with `c.fault` filled in; what was written before the fault stays written.
int convert_song(Converter& c);

}  // namespace tobrel
