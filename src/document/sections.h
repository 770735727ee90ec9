// The document after the title lines: the pattern section and one block per present part.
#pragma once

#include "core/converter.h"
#include "document/loop_guess.h"

namespace tobrel {

// One definition line per pattern table entry and an empty line after them; nothing at all when
// the song has no pattern table. Returns false on a faulty stream, with the fault recorded,
// and when the output asked to stop.
bool write_pattern_section(Converter& c);

// The block of part `index`, walked twice so that its loop point can be marked. Returns false like
// write_pattern_section.
bool write_part_block(Converter& c, LoopGuess& guess, int index);

}  // namespace tobrel
