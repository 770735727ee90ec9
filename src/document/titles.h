// The title lines that open the document.
#pragma once

#include <cstdint>
#include <string>

#include "core/converter.h"

namespace tobrel {

inline constexpr const char* FAULT_TITLE_PAST_END = "title starts past the end of the file";
inline constexpr const char* FAULT_TITLE_UNTERMINATED = "title without a terminating zero";

// The title at `offset` with every line feed turned into ";". Returns false, with the fault
// recorded, when the title does not end inside the file.
bool copy_title_text(Bytes image, Fault& fault, std::uint16_t offset, std::string& title);

// Checks both titles and writes their lines; nothing is written unless both are whole. Returns
// false when a title is at fault or the output asked to stop.
bool write_title_lines(Converter& c);

}  // namespace tobrel
