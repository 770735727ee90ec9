// The full case of the note writer: the octave change, the note and the bar space are separate
// pieces, so a line may break between them. A brace close is written here too: it ends like a
// note, with a length, a tie mark and a bar space.
#include "mml/note_writer.h"

#include <cstring>

#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"
#include "mml/note_text.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// The name and the ending, each stored whole; only the counted bytes show.
ShortText note_text(const NoteInfo& note, const LengthText& ending) {
  ShortText t;
  std::memcpy(t.bytes, note.name, sizeof note.name);
  std::memcpy(t.bytes + note.name_size, &ending, sizeof ending);
  t.size = static_cast<std::uint8_t>(note.name_size + ending.size);
  return t;
}

// Called only when the note changes the octave: the mark the quick case stores, as a piece.
[[gnu::noinline]] void change_octave(Converter& c, const NoteInfo& note) {
  const OctaveMark& mark = octave_mark(note, octave_step(note, c.stream.state.octave));
  c.stream.state.octave = note.octave;
  ShortText t;
  std::memcpy(t.bytes, mark.text, sizeof mark.text);
  t.size = mark.size;
  emit(c, t);
}

constexpr ShortText BAR_SPACE_TEXT = {{BAR_SPACE}, 1};

void write_bar_space(Converter& c) {
  emit(c, BAR_SPACE_TEXT);
}

// A note's pieces, one by one, each where the line allows it: the change to its octave, its text,
// and the bar space when `bar_space`.
void write_pieces(Converter& c, const NoteInfo& note, const LengthText& ending, bool bar_space) {
  if (octave_step(note, c.stream.state.octave) != 0) change_octave(c, note);
  emit(c, note_text(note, ending));
  if (bar_space) write_bar_space(c);
}

// Moves the bar position on by `length` ticks; true when it lands on a bar line.
bool move_bar(WalkState& w, int length) {
  w.bar_pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, length));
  return w.bar_pos == 0;
}

// Before any length, a note names its octave outright and leaves the running state alone.
[[gnu::noinline]] void write_zero_length(Converter& c, int note) {
  emit(c, "?o"sv, note_info(note).octave, note_name(note), tie_mark(c.stream.state));
}

// Inside a brace group a note is written by its name alone; lengths, ties and bar spaces are the
// brace close's.
void write_name_in_brace(Converter& c, int note, int length) {
  if (length == 0) {
    write_zero_length(c, note);
    return;
  }
  write_pieces(c, note_info(note), NO_ENDING, false);
}

// Every note is preceded by its companion; a rest has none.
[[gnu::noinline]] void write_in_brace(Converter& c, int note, int length) {
  if (has_companion(note)) write_name_in_brace(c, note + c.stream.state.brace_offset, length);
  write_name_in_brace(c, note, length);
}

const LengthText& ending_of(const Options& options, const WalkState& w, int length) {
  return note_endings(options.ticks, w.tie)[static_cast<std::size_t>(length)];
}

}  // namespace

void advance_bar(Converter& c, int length) {
  if (move_bar(c.stream.state, length)) write_bar_space(c);
}

void write_note(Converter& c, int note, int length) {
  // The first walk of a part only looks for its loop point, which no note moves.
  if (!c.stream.writes_text) return;
  if (c.stream.state.in_brace) {
    write_in_brace(c, note, length);
  } else if (length == 0) {
    write_zero_length(c, note);
  } else {
    write_pieces(c, note_info(note), ending_of(c.options, c.stream.state, length),
                 move_bar(c.stream.state, length));
  }
}

void write_brace_close(Converter& c) {
  const int length = c.stream.state.brace_length;
  c.stream.state.in_brace = false;
  const bool bar_space = move_bar(c.stream.state, length);
  if (!c.stream.writes_text) return;
  write_pieces(c, BRACE_CLOSE_NOTE, ending_of(c.options, c.stream.state, length), bar_space);
}

}  // namespace tobrel
