// What the page reads as the program reads it: the width field's number, by the program's own
// reading of -c, so that the field and the command line can never read a text differently.
#include <cstdint>

#include "cli/command_line.h"

extern "C" std::int32_t tobrel_read_columns(const char* text) {
  return tobrel::parse_columns(text);
}
