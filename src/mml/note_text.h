// The text of a note put together from tables: its name, length text and tie mark, with the octave
// mark before it and the bar space after it, stored with stores of a fixed size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// What follows a note's name: its length text and, while ties are on, the tie mark. Indexed by the
// ticks flag, the tie flag and the length.
using NoteEndings = std::array<LengthText, MAX_STREAM_LENGTH + 1>;
inline constexpr std::array<std::array<NoteEndings, 2>, 2> NOTE_ENDINGS = [] {
  std::array<std::array<NoteEndings, 2>, 2> endings{};
  for (int ticks = 0; ticks <= 1; ++ticks) {
    for (int length = 0; length <= MAX_STREAM_LENGTH; ++length) {
      LengthText t =
          LENGTH_TEXTS[static_cast<std::size_t>(ticks)][static_cast<std::size_t>(length)];
      endings[static_cast<std::size_t>(ticks)][0][static_cast<std::size_t>(length)] = t;
      t.text[t.size++] = '&';
      endings[static_cast<std::size_t>(ticks)][1][static_cast<std::size_t>(length)] = t;
    }
  }
  return endings;
}();

inline const NoteEndings& note_endings(bool ticks, bool tie) {
  return NOTE_ENDINGS[ticks ? 1 : 0][tie ? 1 : 0];
}

// The ending of a note inside a brace group, where the brace close has the length and the tie.
inline constexpr LengthText NO_ENDING = {};

// The octave marks of a step of one octave down, of none, and of one up.
inline constexpr std::array<char, 3> OCTAVE_STEP_MARKS = {'<', '\0', '>'};

// The octaves from `octave` to the note's: 0 for a note that does not change the octave.
inline std::int32_t octave_step(const NoteInfo& note, std::int32_t octave) {
  return note.moves ? note.octave - octave : 0;
}

inline bool steps_quickly(std::int32_t step) {
  return step >= -1 && step <= 1;
}

inline char octave_step_mark(std::int32_t step) {
  const std::int32_t index = step + 1;
  return OCTAVE_STEP_MARKS[static_cast<std::size_t>(index)];
}

// Largest number of bytes that store_note stores: the octave mark, the name and the ending, each
// stored whole. The room at hand of the text buffer takes them anywhere within it.
inline constexpr std::size_t NOTE_STORE = 1 + sizeof NoteInfo::name + sizeof(LengthText);
static_assert(NOTE_STORE <= SHORT_TEXT);

// Stores the note's text at `at`: `mark` as its octave mark ('\0' for none), its name, its ending
// and the bar space when `bar_space`; returns the end of the text. Each store is whole, and the
// next one starts where the counted bytes of the last end, so only the text shows.
inline char* store_note(char* at, char mark, const NoteInfo& note, const LengthText& ending,
                        bool bar_space) {
  at[0] = mark;
  at += mark != '\0' ? 1 : 0;
  std::memcpy(at, note.name, sizeof note.name);
  at += note.name_size;
  std::memcpy(at, &ending, sizeof ending);
  at += ending.size;
  at[0] = ' ';
  return at + (bar_space ? 1 : 0);
}

}  // namespace tobrel
