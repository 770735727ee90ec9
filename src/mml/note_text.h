// The text of a note put together from tables: its name, length text and tie mark, with the octave
// mark before it and the bar space after it, stored with stores of a fixed size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/text_buffer.h"
#include "mml/length.h"
#include "mml/names.h"

namespace tobrel {

// What the text of a note depends on: its name, as two bytes to store at once with the count of
// those that show, and its octave, which only notes above 0 name. Octaves count from note 12 (c in
// octave 0) and the division truncates toward zero, so notes 1 to 11 lie in octave 0 and note 0 in
// octave -1.
struct NoteInfo {
  char name[2];
  std::uint8_t name_size;
  bool moves;  // whether the note changes the octave to its own
  std::int32_t octave;
};

constexpr NoteInfo note_info_of(int note) {
  NoteInfo info{};
  for (const char ch : note_name(note)) info.name[info.name_size++] = ch;
  info.moves = note > 0;
  info.octave = (note - 12) / 12;
  return info;
}

// Every note that a stream can name: those of note bytes and the note command, and their brace
// companions up to 128 semitones below and 127 above. Worked out by the compiler, so that a note
// costs a look-up instead of two divisions.
inline constexpr int LOWEST_NOTE = -128;
inline constexpr int HIGHEST_NOTE = 139 + 127;
inline constexpr std::array<NoteInfo, HIGHEST_NOTE - LOWEST_NOTE + 1> NOTE_INFOS = [] {
  std::array<NoteInfo, HIGHEST_NOTE - LOWEST_NOTE + 1> infos{};
  for (int note = LOWEST_NOTE; note <= HIGHEST_NOTE; ++note) {
    infos[static_cast<std::size_t>(note - LOWEST_NOTE)] = note_info_of(note);
  }
  return infos;
}();

inline NoteInfo note_info(int note) {
  if (note < LOWEST_NOTE || note > HIGHEST_NOTE) return note_info_of(note);
  return NOTE_INFOS[static_cast<std::size_t>(note - LOWEST_NOTE)];
}

// The brace close is written like a note named "}" that never changes the octave.
inline constexpr NoteInfo BRACE_CLOSE_NOTE = {{'}', '\0'}, 1, false, 0};

// What follows a note's name: its length text and, while ties are on, the tie mark. Four tables,
// one for each ticks flag and tie flag, each of a power of two of entries, so that the ending of a
// note is found with shifts and no multiplication.
inline constexpr std::size_t ENDINGS_STRIDE = 512;
static_assert(ENDINGS_STRIDE > MAX_STREAM_LENGTH);

constexpr std::size_t endings_table(bool ticks, bool tie) {
  return (tie ? 2 : 0) + (ticks ? 1 : 0);
}

inline constexpr std::array<LengthText, 4 * ENDINGS_STRIDE> NOTE_ENDINGS = [] {
  std::array<LengthText, 4 * ENDINGS_STRIDE> endings{};
  for (const bool ticks : {false, true}) {
    for (std::size_t length = 0; length <= MAX_STREAM_LENGTH; ++length) {
      LengthText t = LENGTH_TEXTS[ticks ? 1 : 0][length];
      endings[endings_table(ticks, false) * ENDINGS_STRIDE + length] = t;
      t.text[t.size++] = '&';
      endings[endings_table(ticks, true) * ENDINGS_STRIDE + length] = t;
    }
  }
  return endings;
}();

// The ending of a note of `length` ticks.
inline const LengthText& note_ending(bool ticks, bool tie, std::int32_t length) {
  return NOTE_ENDINGS[endings_table(ticks, tie) * ENDINGS_STRIDE +
                      static_cast<std::size_t>(length)];
}

// The ending of a note inside a brace group, where the brace close has the length and the tie.
inline constexpr LengthText NO_ENDING = {};

// The octaves from `octave` to the note's: 0 for a note that does not change the octave.
inline std::int32_t octave_step(const NoteInfo& note, std::int32_t octave) {
  return note.moves ? note.octave - octave : 0;
}

// What changes the octave before a note: nothing, "<" or ">" for a step of one octave, else "o"
// and the octave. Stored whole with one store; the first `size` bytes show.
struct OctaveMark {
  char text[3];
  std::uint8_t size;
};

constexpr OctaveMark octave_mark_of(std::string_view text) {
  OctaveMark mark{};
  for (const char ch : text) mark.text[mark.size++] = ch;
  return mark;
}

// The mark of a note that keeps the octave: nothing.
inline constexpr OctaveMark NO_OCTAVE_MARK = octave_mark_of("");

// The marks of a step of one octave down, of none, and of one up.
inline constexpr std::array<OctaveMark, 3> STEP_MARKS = {octave_mark_of("<"), NO_OCTAVE_MARK,
                                                         octave_mark_of(">")};

// "o" and each octave that a note which changes the octave can be in: 0 (notes 1 to 23) to that
// of the highest note.
inline constexpr std::array<OctaveMark, (HIGHEST_NOTE - 12) / 12 + 1> OCTAVE_MARKS = [] {
  std::array<OctaveMark, (HIGHEST_NOTE - 12) / 12 + 1> marks{};
  for (std::size_t octave = 0; octave < marks.size(); ++octave) {
    OctaveMark& mark = marks[octave];
    mark.text[mark.size++] = 'o';
    if (octave >= 10) mark.text[mark.size++] = static_cast<char>('0' + octave / 10);
    mark.text[mark.size++] = static_cast<char>('0' + octave % 10);
  }
  return marks;
}();

// The mark before the note, `step` octaves from the last.
inline const OctaveMark& octave_mark(const NoteInfo& note, std::int32_t step) {
  const std::int32_t index = step + 1;  // a step of -1, 0 or 1 is a mark of the table
  if (index >= 0 && index < static_cast<std::int32_t>(STEP_MARKS.size())) [[likely]] {
    return STEP_MARKS[static_cast<std::size_t>(index)];
  }
  return OCTAVE_MARKS[static_cast<std::size_t>(note.octave)];
}

// The space that follows a note, a rest or a brace close which ends on a bar line.
inline constexpr char BAR_SPACE = ' ';

// Largest number of bytes that store_note stores: the octave mark, the name and the ending, each
// stored whole. The room at hand of the text buffer takes them anywhere within it.
inline constexpr std::size_t NOTE_STORE =
    sizeof(OctaveMark) + sizeof NoteInfo::name + sizeof(LengthText);
static_assert(NOTE_STORE <= SHORT_TEXT);

// Largest number of bytes that store_name stores: the octave mark and the name, each whole.
inline constexpr std::size_t NAME_STORE = sizeof(OctaveMark) + sizeof NoteInfo::name;

// Stores the note's octave mark and name at `at`, the whole text of a note inside a brace group;
// returns the end of the text. Each store is whole, and the next one starts where the counted
// bytes of the last end, so only the text shows.
inline char* store_name(char* at, const OctaveMark& mark, const NoteInfo& note) {
  std::memcpy(at, &mark, sizeof mark);
  at += mark.size;
  std::memcpy(at, note.name, sizeof note.name);
  return at + note.name_size;
}

// Stores the note's text at `at`: its octave mark, its name, its ending and the bar space when
// `bar_space`; returns the end of the text, stored as store_name stores.
inline char* store_note(char* at, const OctaveMark& mark, const NoteInfo& note,
                        const LengthText& ending, bool bar_space) {
  at = store_name(at, mark, note);
  std::memcpy(at, &ending, sizeof ending);
  at += ending.size;
  at[0] = BAR_SPACE;
  return at + (bar_space ? 1 : 0);
}

}  // namespace tobrel
