// The writer of notes, rests and brace groups, with their octave changes, lengths, tie marks and
// bar spaces: one body for each, used by the walker for the events it takes at once and by the
// cases of the full way alike. A note's text is stored whole into the room at hand and counted at
// once when it fits on the line; when it does not, the same bytes go out as separate pieces (the
// octave change, the note, the bar space), so that the line breaks between them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/converter.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/note_text.h"

namespace tobrel {

// Inside a brace group every note is written after its companion, the rest alone.
constexpr bool has_companion(int note) {
  return note != REST;
}

// The pieces of a note, each where the line allows it: the octave mark `mark`, the name of `note`
// with `ending`, and the bar space when `bar_space`. They are told where the caller asked for
// pieces. Returns false when the text passes its limit, with the fault recorded.
[[gnu::noinline]] bool write_pieces_apart(Converter& c, const OctaveMark& mark,
                                          const NoteInfo& note, const LengthText& ending,
                                          bool bar_space);

// The note named by `note` `step` octaves from the last, with `ending` after its name and the bar
// space when `bar_space`. Returns false when the text passes its limit, with the fault recorded.
[[gnu::always_inline]] inline bool write_note_text(Converter& c, const NoteInfo& note,
                                                   std::int32_t step, const LengthText& ending,
                                                   bool bar_space) {
  StreamWalk& s = c.stream;
  // The room is read before the note is stored, which could change it as far as the compiler knows.
  const QuickRoom room = buffer_quick_room(s.text);
  char* const at = room.at;
  const OctaveMark& mark = octave_mark(note, step);
  store_note(at, mark, note, ending, bar_space);
  // The size is the sum of the pieces' sizes, not the distance the stores went: so it does not
  // wait for where the text stands, and the next note waits only for the sum.
  const std::size_t size =
      std::size_t{mark.size} + note.name_size + ending.size + (bar_space ? 1 : 0);
  // The octave becomes the note's when it changes, which needs no wait for the octave before.
  if (note.moves) s.state.octave = note.octave;
  // Where pieces are told, the room at hand is empty, and the note goes out piece by piece.
  if (static_cast<std::int64_t>(size) <= s.line.room && size <= room.size) [[likely]] {
    buffer_commit(s.text, size);
    s.line.room -= static_cast<std::int64_t>(size);
    return true;
  }
  return write_pieces_apart(c, mark, note, ending, bar_space);
}

// A note, or the brace close, with the ending of `length` and the bar space when it lands on a
// bar line.
[[gnu::always_inline]] inline bool write_ended(Converter& c, const NoteInfo& note,
                                               std::int32_t step, std::int32_t length) {
  WalkState& w = c.stream.state;
  const auto pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, length));
  w.bar_pos = pos;
  const LengthText& ending = note_ending(c.options.ticks, w.tie, length);
  return write_note_text(c, note, step, ending, pos == 0);
}

// Note `note` (REST for a rest), named by `info`, of the current length, in the form that the
// state gives it other than the plain one and the pattern call: before any length, or inside a
// brace group, by its name alone after its companion. Returns false when the walk ends at a fault.
[[gnu::noinline]] bool write_note_in_form(Converter& c, int note, const NoteInfo& info);

// The companion and the note, stored one after the other, take at most two stores of a name.
static_assert(2 * NAME_STORE <= SHORT_TEXT);

// Note `note` (REST for a rest), named by `info`, inside a brace group, once a length is set: by
// its name alone after its companion. Both are stored into the room at hand and counted at once
// when they fit there and on the line; else write_note_in_form writes them one by one, each
// where the line allows it. Returns false when the walk ends at a fault.
[[gnu::always_inline]] inline bool write_in_brace(Converter& c, int note, const NoteInfo& info) {
  StreamWalk& s = c.stream;
  const WalkState& w = s.state;
  const QuickRoom room = buffer_quick_room(s.text);
  char* at = room.at;
  std::int32_t octave = w.octave;
  std::size_t size = 0;
  if (has_companion(note)) {
    const NoteInfo companion = note_info(note + w.brace_offset);
    const OctaveMark& mark = octave_mark(companion, octave_step(companion, octave));
    at = store_name(at, mark, companion);
    size = std::size_t{mark.size} + companion.name_size;
    if (companion.moves) octave = companion.octave;
  }
  const OctaveMark& mark = octave_mark(info, octave_step(info, octave));
  store_name(at, mark, info);
  size += std::size_t{mark.size} + info.name_size;
  if (info.moves) octave = info.octave;
  // Where pieces are told, the room at hand is empty, and the notes go out piece by piece.
  if (static_cast<std::int64_t>(size) <= s.line.room && size <= room.size) [[likely]] {
    buffer_commit(s.text, size);
    s.line.room -= static_cast<std::int64_t>(size);
    s.state.octave = octave;
    return true;
  }
  return write_note_in_form(c, note, info);
}

// Writes note `note` (REST for a rest), named by `info`, of the current length; inside a brace
// group by its name alone, after its companion. Returns false when the walk ends at a fault.
[[gnu::always_inline]] inline bool write_note(Converter& c, int note, const NoteInfo& info) {
  // The first walk of a part only looks for its loop point, which no note moves.
  if (!c.stream.writes_text) return true;
  const WalkState& w = c.stream.state;
  if (w.form == note_form::IN_BRACE) [[unlikely]] {
    return write_in_brace(c, note, info);
  }
  if ((w.form & (note_form::IN_BRACE | note_form::NO_LENGTH)) != 0) [[unlikely]] {
    return write_note_in_form(c, note, info);
  }
  return write_ended(c, info, octave_step(info, w.octave), w.cur_length);
}

// Closes the brace group with its length and tie mark, and moves the bar position on by the length.
[[gnu::always_inline]] inline bool write_brace_close(Converter& c) {
  WalkState& w = c.stream.state;
  w.form &= static_cast<std::uint8_t>(~note_form::IN_BRACE);
  if (!c.stream.writes_text) {
    w.bar_pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, w.brace_length));
    return true;
  }
  return write_ended(c, BRACE_CLOSE_NOTE, 0, w.brace_length);
}

// Moves the bar position on by `length` ticks and writes the bar space when it lands on a bar line.
// Returns false when the text passes its limit, with the fault recorded.
bool advance_bar(Converter& c, int length);

}  // namespace tobrel
