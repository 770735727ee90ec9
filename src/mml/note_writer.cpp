// The note writer. Octaves count from note 12 (c in octave 0) and the division truncates toward
// zero, so notes 1 to 11 lie in octave 0 and note 0 in octave -1. The octave change, the note and
// the bar space are separate pieces, so a line may break between them.
#include "mml/note_writer.h"

#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

void change_octave(Converter& c, int octave) {
  const int old = c.walk.octave;
  c.walk.octave = octave;
  if (octave == old - 1) {
    emit(c, "<"sv);
  } else if (octave == old + 1) {
    emit(c, ">"sv);
  } else if (octave != old) {
    emit(c, "o"sv, octave);
  }
}

}  // namespace

void advance_bar(Converter& c, int length) {
  c.walk.bar_pos = (c.walk.bar_pos + length) % TICKS_PER_WHOLE;
  if (c.walk.bar_pos == 0) emit(c, " "sv);
}

void write_note(Converter& c, int note, int length, bool companion) {
  const int octave = (note - 12) / 12;
  const std::string_view tie = tie_mark(c);

  // Inside a brace group every note is preceded by its companion; a rest has none.
  if (!companion && c.walk.in_brace && note >= 0) {
    write_note(c, note + c.walk.brace_offset, length, true);
  }
  if (length <= 0) {
    // The zero-length form names the octave outright and leaves the running state alone.
    emit(c, "?o"sv, octave, note_name(note), tie);
    return;
  }
  if (note > 0) change_octave(c, octave);
  if (c.walk.in_brace) {
    emit(c, note_name(note));
    return;
  }
  char area[LENGTH_TEXT_SIZE];
  emit(c, note_name(note), format_length(c.ticks, length, area), tie);
  advance_bar(c, length);
}

}  // namespace tobrel
