// The note writer where a note does not go out whole: its pieces one by one, each where the line
// allows it, and the form of a note before any length.
#include "mml/note_writer.h"

#include <cstring>

#include "mml/emitter.h"
#include "mml/names.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

constexpr ShortText BAR_SPACE_TEXT = {{BAR_SPACE}, 1};

// "&" while ties are on, else nothing. A view of a literal, so that no length is counted.
std::string_view tie_mark(const WalkState& w) {
  return w.tie ? std::string_view("&") : std::string_view();
}

bool no_fault(const Converter& c) {
  return c.fault.what == nullptr;
}

// Before any length, a note names its octave outright and leaves the running state alone.
bool write_zero_length(Converter& c, int note) {
  emit(c, "?o"sv, note_info(note).octave, note_name(note), tie_mark(c.stream.state));
  return no_fault(c);
}

}  // namespace

bool write_pieces_apart(Converter& c, const char* stored, std::size_t mark, std::size_t body,
                        std::size_t bar) {
  // The bytes are copied out of the room at hand first, since the pieces written may move the
  // buffer; each piece then takes one store of a fixed size, of which its own bytes show.
  char copy[2 * SHORT_TEXT];
  std::memcpy(copy, stored, SHORT_TEXT);
  const std::size_t sizes[] = {mark, body, bar};
  const char* from = copy;
  for (const std::size_t size : sizes) {
    if (size != 0) {
      ShortText piece;
      std::memcpy(piece.bytes, from, SHORT_TEXT);
      piece.size = static_cast<std::uint8_t>(size);
      if (!emit(c, piece)) return false;
    }
    from += size;
  }
  return true;
}

bool write_note_in_form(Converter& c, int note, const NoteInfo& info) {
  const WalkState& w = c.stream.state;
  const bool in_brace = (w.form & note_form::IN_BRACE) != 0;
  if ((w.form & note_form::NO_LENGTH) != 0) {
    if (in_brace && has_companion(note) && !write_zero_length(c, note + w.brace_offset)) {
      return false;
    }
    return write_zero_length(c, note);
  }
  if (has_companion(note)) {
    const NoteInfo companion = note_info(note + w.brace_offset);
    if (!write_note_text(c, companion, octave_step(companion, w.octave), NO_ENDING, false)) {
      return false;
    }
  }
  return write_note_text(c, info, octave_step(info, w.octave), NO_ENDING, false);
}

bool advance_bar(Converter& c, int length) {
  WalkState& w = c.stream.state;
  w.bar_pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, length));
  return w.bar_pos != 0 || emit(c, BAR_SPACE_TEXT);
}

}  // namespace tobrel
