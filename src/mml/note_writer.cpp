// The note writer. Octaves count from note 12 (c in octave 0) and the division truncates toward
// zero, so notes 1 to 11 lie in octave 0 and note 0 in octave -1. The octave change, the note and
// the bar space are separate pieces, so a line may break between them. The pieces of a note are
// put together from tables with stores of a fixed size, and appended whole.
#include "mml/note_writer.h"

#include <cstring>

#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/names.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

constexpr ShortText short_text(std::string_view s) {
  ShortText t{};
  for (const char ch : s) t.bytes[t.size++] = ch;
  return t;
}

constexpr ShortText OCTAVE_DOWN = short_text("<");
constexpr ShortText OCTAVE_UP = short_text(">");
constexpr ShortText BAR_SPACE = short_text(" ");

// What the text of a note depends on: its name, as two bytes to store at once with the count of
// those that show, and its octave.
struct NoteInfo {
  char name[2];
  std::uint8_t name_size;
  std::int32_t octave;
};

constexpr NoteInfo note_info_of(int note) {
  NoteInfo info{};
  for (const char ch : note_name(note)) info.name[info.name_size++] = ch;
  info.octave = (note - 12) / 12;
  return info;
}

// Every note that a stream can name: those of note bytes and the note command, and their brace
// companions up to 128 semitones below and 127 above. Worked out by the compiler, so that a note
// costs a look-up instead of two divisions.
constexpr int LOWEST_NOTE = -128;
constexpr int HIGHEST_NOTE = 139 + 127;
constexpr std::array<NoteInfo, HIGHEST_NOTE - LOWEST_NOTE + 1> NOTE_INFOS = [] {
  std::array<NoteInfo, HIGHEST_NOTE - LOWEST_NOTE + 1> infos{};
  for (int note = LOWEST_NOTE; note <= HIGHEST_NOTE; ++note) {
    infos[static_cast<std::size_t>(note - LOWEST_NOTE)] = note_info_of(note);
  }
  return infos;
}();

NoteInfo note_info(int note) {
  if (note < LOWEST_NOTE || note > HIGHEST_NOTE) return note_info_of(note);
  return NOTE_INFOS[static_cast<std::size_t>(note - LOWEST_NOTE)];
}

// The name, the length text and the tie mark, each stored whole; only the counted bytes show.
ShortText note_text(const NoteInfo& note, const LengthText& length, bool tie) {
  ShortText t;
  std::memcpy(t.bytes, note.name, sizeof note.name);
  t.size = note.name_size;
  std::memcpy(t.bytes + t.size, length.text, sizeof length.text);
  t.size = static_cast<std::uint8_t>(t.size + length.size);
  t.bytes[t.size] = '&';
  t.size = static_cast<std::uint8_t>(t.size + (tie ? 1 : 0));
  return t;
}

// Called only when the octave changes.
[[gnu::noinline]] void change_octave(Converter& c, int octave) {
  const int old = c.walk.octave;
  c.walk.octave = octave;
  if (octave == old - 1) {
    emit(c, OCTAVE_DOWN);
  } else if (octave == old + 1) {
    emit(c, OCTAVE_UP);
  } else {
    emit(c, "o"sv, octave);
  }
}

// Before any length, a note names its octave outright and leaves the running state alone.
[[gnu::noinline]] void write_zero_length(Converter& c, int note) {
  emit(c, "?o"sv, note_info(note).octave, note_name(note), tie_mark(c));
}

// Inside a brace group a note is written by its name alone; lengths, ties and bar spaces are the
// brace close's.
void write_name_in_brace(Converter& c, int note, int length) {
  if (length <= 0) {
    write_zero_length(c, note);
    return;
  }
  const NoteInfo info = note_info(note);
  if (note > 0 && info.octave != c.walk.octave) change_octave(c, info.octave);
  emit(c, note_text(info, LengthText{}, false));
}

// Every note is preceded by its companion; a rest has none.
[[gnu::noinline]] void write_in_brace(Converter& c, int note, int length) {
  if (note >= 0) write_name_in_brace(c, note + c.walk.brace_offset, length);
  write_name_in_brace(c, note, length);
}

// A length that no stream holds, from a caller of its own.
[[gnu::noinline]] void write_other_length(Converter& c, int note, int length) {
  const NoteInfo info = note_info(note);
  if (note > 0 && info.octave != c.walk.octave) change_octave(c, info.octave);
  char area[LENGTH_TEXT_SIZE];
  emit(c, note_name(note), format_length(c.ticks, length, area), tie_mark(c));
  advance_bar(c, length);
}

}  // namespace

void advance_bar(Converter& c, int length) {
  // Lengths are at most a few bars, so a few subtractions take the place of a division.
  c.walk.bar_pos += length;
  while (c.walk.bar_pos >= TICKS_PER_WHOLE) c.walk.bar_pos -= TICKS_PER_WHOLE;
  if (c.walk.bar_pos == 0) emit(c, BAR_SPACE);
}

void write_note(Converter& c, int note, int length) {
  // The first walk of a part only looks for its loop point, which no note moves.
  if (!c.writes_text) return;
  if (c.walk.in_brace) {
    write_in_brace(c, note, length);
    return;
  }
  if (length <= 0) {
    write_zero_length(c, note);
    return;
  }
  if (length > MAX_STREAM_LENGTH) {
    write_other_length(c, note, length);
    return;
  }
  const NoteInfo info = note_info(note);
  if (note > 0 && info.octave != c.walk.octave) change_octave(c, info.octave);
  emit(c, note_text(info, LENGTH_TEXTS[c.ticks ? 1 : 0][static_cast<std::size_t>(length)],
                    c.walk.tie));
  advance_bar(c, length);
}

}  // namespace tobrel
