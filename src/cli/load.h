// Loading the song file.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/system.h"

namespace tobrel {

// Reads the whole file as raw bytes into `image`. On failure writes the file name, ": " and the
// system's text for the error to standard error and returns false.
bool load_image(System& system, const char* file_name, std::vector<std::uint8_t>& image);

}  // namespace tobrel
