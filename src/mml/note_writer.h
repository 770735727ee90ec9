// The writer of notes, rests and brace groups, with their octave changes, lengths, tie marks and
// bar spaces. Its quick case stores the whole text of a note at once into the room at hand, on the
// state that the walker's quick cases hold in locals; its full case, on the record, writes the
// octave change, the note and the bar space as separate pieces, so that a line may break between
// them. When the pieces fit on the line together each fits in turn, so both write the same text.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/converter.h"
#include "mml/length.h"
#include "mml/note_text.h"

namespace tobrel {

// Inside a brace group every note is written after its companion, the rest alone.
constexpr bool has_companion(int note) {
  return note != REST;
}

// The quick case works on a pen: the state of a stream's walk that notes read and change, held
// apart from the record by the walker, which takes it from the record and puts it back. Written to
// the record one by one, the text would make the compiler load every field of the record again
// after each byte. It is kept to what every note uses, so that all of it stays in registers; what
// notes only read, and the brace group's state, which few events change, stay in the record.
struct Pen {
  // Where the text goes, and how far it may go: in the room at hand and on the line, before it
  // reaches the column option.
  char* out;
  char* limit;
  const NoteEndings* endings;  // of the tie flag in force
  // The length and the bar position are held in 64 bits, the width of the index and the sum they
  // go into for each note, which then takes no sign extension of either.
  std::int64_t length;
  std::int64_t bar_pos;
  std::int32_t octave;
};

// Appends the note `step` octaves from the last with its octave mark, its ending and the bar space;
// false, with nothing written, when they do not fit. The note is stored first and counted only
// when it fits.
[[gnu::always_inline]] inline bool put_note(Pen& q, const NoteInfo& note, std::int32_t step,
                                            const LengthText& ending, bool bar_space) {
  const OctaveMark& mark = octave_mark(note, step);
  char* end = store_note(q.out, mark, note, ending, bar_space);
  if (end > q.limit) return false;
  q.out = end;
  q.octave += step;
  return true;
}

// A note, or the brace close, `step` octaves away, with the ending of `length` and the bar space
// when it lands on a bar line.
[[gnu::always_inline]] inline bool put_ended(Pen& q, const NoteInfo& note, std::int32_t step,
                                             std::int64_t length) {
  const std::int64_t pos = bar_position_after(q.bar_pos, length);
  if (!put_note(q, note, step, (*q.endings)[static_cast<std::size_t>(length)], pos == 0)) {
    return false;
  }
  q.bar_pos = pos;
  return true;
}

// Inside a brace group, the companion `brace_offset` semitones away and the note `note` (named by
// `info`) by name; a rest has no companion. Both are written, or neither.
[[gnu::always_inline]] inline bool put_in_brace(Pen& q, int note, const NoteInfo& info,
                                                std::int32_t brace_offset) {
  const Pen before = q;
  if (has_companion(note)) {
    const NoteInfo companion = note_info(note + brace_offset);
    if (!put_note(q, companion, octave_step(companion, q.octave), NO_ENDING, false)) {
      return false;
    }
  }
  if (put_note(q, info, octave_step(info, q.octave), NO_ENDING, false)) return true;
  q = before;
  return false;
}

[[gnu::always_inline]] inline bool put_brace_open(Pen& q) {
  if (q.out >= q.limit) return false;
  *q.out++ = '{';
  return true;
}

// The brace close ends like a note of the group's length.
[[gnu::always_inline]] inline bool put_brace_close(Pen& q, std::int64_t length) {
  return put_ended(q, BRACE_CLOSE_NOTE, 0, length);
}

// The full case. Writes note `note` (REST for a rest) of `length` ticks; inside a brace group,
// after its companion.
void write_note(Converter& c, int note, int length);

// Closes the brace group with its length and tie mark, and moves the bar position on by the length.
void write_brace_close(Converter& c);

// "&" while ties are on, else nothing. A view of a literal, so that no length is counted.
inline std::string_view tie_mark(const WalkState& w) {
  return w.tie ? std::string_view("&") : std::string_view();
}

// Moves the bar position on by `length` ticks and writes the bar space when it lands on a bar line.
void advance_bar(Converter& c, int length);

}  // namespace tobrel
