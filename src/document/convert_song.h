// The whole document of one song.
#pragma once

#include "core/converter.h"

namespace tobrel {

// Writes the whole document for the loaded image to `c.out`. On a fault of the song returns
// Status::malformed with `c.fault` filled in; what was written before the fault stays written.
// Returns Status::stopped as soon as the output asks to stop.
Status convert_song(Converter& c);

}  // namespace tobrel
