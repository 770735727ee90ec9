// Loading the song file into the record's image.
#pragma once

#include "core/converter.h"

namespace tobrel {

// Reads the whole file as raw bytes into `c.image`. On failure writes the file name, ": " and the
// system's text for the error to standard error and returns false.
bool load_image(Converter& c, const char* file_name);

}  // namespace tobrel
