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

// The kind of a note's name: a note's, a rest's, or the brace close's.
inline PieceKind name_kind(const NoteInfo& note) {
  if (note.name[0] == BRACE_CLOSE_NOTE.name[0]) return PieceKind::brace;
  return note.name[0] == note_name(REST)[0] ? PieceKind::rest : PieceKind::note;
}

// Tells the pieces of a note's text written since `at`: the octave mark of `mark_size` bytes, the
// name of `note`, `ending` (its length, then its tie mark) and the bar space when `bar_space`.
// Inline: its callers are the writers' ways for told pieces, which are out of line already.
[[gnu::always_inline]] inline void tell_note(Converter& c, std::uint64_t at, std::size_t mark_size,
                                             const NoteInfo& note, const LengthText& ending,
                                             bool bar_space) {
  // An ending ends with the tie mark while ties are on; the empty one of a brace group's note has
  // none.
  const std::size_t tie = ending.size > 0 && c.stream.state.tie ? 1 : 0;
  tell_pieces_since(c, at, static_cast<std::int32_t>(c.stream.event_at),
                    {{PieceKind::octave, mark_size},
                     {name_kind(note), note.name_size},
                     {PieceKind::length, ending.size - tie},
                     {PieceKind::tie, tie},
                     {PieceKind::space, bar_space ? std::size_t{1} : 0}});
}

// The note named by `note` `step` octaves from the last, with `ending` after its name and the bar
// space when `bar_space`; its pieces told when `tells`, which the callers on the plain form's way
// give as false, so that no test is left of it there. Returns false when the text passes its
// limit, with the fault recorded.
[[gnu::always_inline]] inline bool write_note_text(Converter& c, const NoteInfo& note,
                                                   std::int32_t step, const LengthText& ending,
                                                   bool bar_space, bool tells) {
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
  if (static_cast<std::int64_t>(size) <= s.line.room && size <= room.size) [[likely]] {
    buffer_commit(s.text, size);
    s.line.room -= static_cast<std::int64_t>(size);
    if (tells) tell_note(c, piece_position(c) - size, mark.size, note, ending, bar_space);
    return true;
  }
  return write_pieces_apart(c, mark, note, ending, bar_space);
}

// A note, or the brace close, with the ending of `length` and the bar space when it lands on a
// bar line; its pieces told when `tells`.
[[gnu::always_inline]] inline bool write_ended(Converter& c, const NoteInfo& note,
                                               std::int32_t step, std::int32_t length, bool tells) {
  WalkState& w = c.stream.state;
  const auto pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, length));
  w.bar_pos = pos;
  const LengthText& ending = note_ending(c.options.ticks, w.tie, length);
  return write_note_text(c, note, step, ending, pos == 0, tells);
}

// Note `note` (REST for a rest), named by `info`, of the current length, in the form that the
// state gives it other than the pattern call: before any length, inside a brace group by its name
// alone after its companion, or the plain form with its pieces told. Returns false when the walk
// ends at a fault.
[[gnu::noinline]] bool write_note_in_form(Converter& c, int note, const NoteInfo& info);

// The companion and the note, stored one after the other, take at most two stores of a name.
static_assert(2 * NAME_STORE <= SHORT_TEXT);

// Note `note` (REST for a rest), named by `info`, inside a brace group once a length is set, one
// by one, each where the line allows it: after its companion, its pieces told when `tells`.
// Returns false when the walk ends at a fault.
[[gnu::noinline]] bool write_in_brace_apart(Converter& c, int note, const NoteInfo& info,
                                            bool tells);

// Note `note` (REST for a rest), named by `info`, inside a brace group, once a length is set: by
// its name alone after its companion, its pieces told when `tells`. Both are stored into the room
// at hand and counted at once when they fit there and on the line; else write_in_brace_apart
// writes them. Returns false when the walk ends at a fault.
[[gnu::always_inline]] inline bool write_in_brace(Converter& c, int note, const NoteInfo& info,
                                                  bool tells) {
  StreamWalk& s = c.stream;
  const WalkState& w = s.state;
  const QuickRoom room = buffer_quick_room(s.text);
  char* at = room.at;
  std::int32_t octave = w.octave;
  std::size_t companion_mark = 0;
  std::size_t companion_name = 0;
  if (has_companion(note)) {
    const NoteInfo companion = note_info(note + w.brace_offset);
    const OctaveMark& mark = octave_mark(companion, octave_step(companion, octave));
    at = store_name(at, mark, companion);
    companion_mark = mark.size;
    companion_name = companion.name_size;
    if (companion.moves) octave = companion.octave;
  }
  const OctaveMark& mark = octave_mark(info, octave_step(info, octave));
  store_name(at, mark, info);
  const std::size_t size = companion_mark + companion_name + mark.size + info.name_size;
  if (info.moves) octave = info.octave;
  if (static_cast<std::int64_t>(size) <= s.line.room && size <= room.size) [[likely]] {
    buffer_commit(s.text, size);
    s.line.room -= static_cast<std::int64_t>(size);
    s.state.octave = octave;
    if (tells) {
      tell_pieces_since(c, piece_position(c) - size, static_cast<std::int32_t>(s.event_at),
                        {{PieceKind::octave, companion_mark},
                         {PieceKind::note, companion_name},
                         {PieceKind::octave, mark.size},
                         {name_kind(info), info.name_size}});
    }
    return true;
  }
  return write_in_brace_apart(c, note, info, tells);
}

// Writes note `note` (REST for a rest), named by `info`, of the current length, for the event at
// `event`; inside a brace group by its name alone, after its companion. Returns false when the walk
// ends at a fault.
[[gnu::always_inline]] inline bool write_note(Converter& c, int note, const NoteInfo& info,
                                              const std::uint8_t* event) {
  // The first walk of a part only looks for its loop point, which no note moves.
  if (!c.stream.writes_text) return true;
  const WalkState& w = c.stream.state;
  if (w.form == note_form::IN_BRACE) [[unlikely]] {
    return write_in_brace(c, note, info, false);
  }
  constexpr std::uint8_t OUT_OF_LINE = note_form::IN_BRACE | note_form::NO_LENGTH | note_form::TOLD;
  if ((w.form & OUT_OF_LINE) != 0) [[unlikely]] {
    // The writer names the event in the pieces it tells and in a fault.
    c.stream.event_at = offset_in(c.song, event);
    return write_note_in_form(c, note, info);
  }
  return write_ended(c, info, octave_step(info, w.octave), w.cur_length, false);
}

// Closes the brace group of the event at `event` with its length and tie mark, and moves the bar
// position on by the length.
[[gnu::always_inline]] inline bool write_brace_close(Converter& c, const std::uint8_t* event) {
  WalkState& w = c.stream.state;
  w.form &= static_cast<std::uint8_t>(~note_form::IN_BRACE);
  if (!c.stream.writes_text) {
    w.bar_pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, w.brace_length));
    return true;
  }
  const bool tells = (w.form & note_form::TOLD) != 0;
  if (tells) [[unlikely]] {
    c.stream.event_at = offset_in(c.song, event);
  }
  return write_ended(c, BRACE_CLOSE_NOTE, 0, w.brace_length, tells);
}

// Moves the bar position on by `length` ticks and writes the bar space when it lands on a bar line.
// Returns false when the text passes its limit, with the fault recorded.
bool advance_bar(Converter& c, int length);

}  // namespace tobrel
