// Notes and rests with their octave changes, lengths, tie marks and bar spaces.
#pragma once

#include <string_view>

#include "core/converter.h"

namespace tobrel {

// Writes note `note` (REST for a rest) of `length` ticks; inside a brace group, after its
// companion.
void write_note(Converter& c, int note, int length);

// Closes the brace group with its length and tie mark, and moves the bar position on by the length.
void write_brace_close(Converter& c);

// "&" while ties are on, else nothing. A view of a literal, so that no length is counted.
inline std::string_view tie_mark(const Converter& c) {
  return c.walk.tie ? std::string_view("&") : std::string_view();
}

// Moves the bar position on by `length` ticks and writes the bar space when it lands on a bar line.
void advance_bar(Converter& c, int length);

}  // namespace tobrel
