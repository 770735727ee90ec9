// The note writer where a note does not go out whole: its pieces one by one, each where the line
// allows it, and the form of a note before any length.
#include "mml/note_writer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

std::int32_t event_offset(const Converter& c) {
  return static_cast<std::int32_t>(c.stream.event_at);
}

// Before any length, a note names its octave outright and leaves the running state alone.
bool write_zero_length(Converter& c, int note) {
  const std::string_view name = note_name(note);
  const std::string_view tie = tie_mark(c.stream.state);
  if (c.stream.pieces == nullptr) {
    emit(c, "?o"sv, note_info(note).octave, name, tie);
    return no_fault(c);
  }
  const std::uint64_t at = piece_position(c);
  const bool goes_on = emit(c, "?o"sv, note_info(note).octave, name, tie);
  const std::size_t size = piece_position(c) - at;
  if (c.stream.writes_text && size > 0) {
    // The octave's part is what the name and the tie mark leave, after any line head.
    const std::size_t head = std::max(at, c.stream.pieces->after_head) - at;
    tell_pieces_since(c, at, event_offset(c),
                      {{PieceKind::octave, size - head - name.size() - tie.size()},
                       {name_kind(note_info(note)), name.size()},
                       {PieceKind::tie, tie.size()}});
  }
  return goes_on;
}

}  // namespace

bool write_pieces_apart(Converter& c, const OctaveMark& mark, const NoteInfo& note,
                        const LengthText& ending, bool bar_space) {
  // Each piece is stored from the note's parts where it goes, after the line break when it needs
  // one, rather than read back from where the note was just stored with stores of other sizes.
  // Writes the piece of `size` bytes that `store` stores, when it has any; where pieces are told,
  // `tell(at)` tells those of the text written since `at`.
  const auto put = [&c](std::size_t size, const auto& store, const auto& tell) {
    if (size == 0) return true;
    const std::uint64_t start = c.stream.pieces != nullptr ? piece_position(c) : 0;
    bool goes_on = true;
    char* at = quick_place(c.stream, size);
    if (at == nullptr) at = quick_place_after_break(c.stream, size);
    if (at != nullptr) [[likely]] {
      store(at);
      quick_commit(c.stream, size);
    } else {
      ShortText piece;
      store(piece.bytes);
      piece.size = static_cast<std::uint8_t>(size);
      goes_on = emit_short_piece(c, piece);
    }
    if (c.stream.pieces != nullptr && piece_position(c) > start) tell(start);
    return goes_on;
  };
  const auto store_mark = [&mark](char* at) { std::memcpy(at, &mark, sizeof mark); };
  const auto store_body = [&note, &ending](char* at) {
    store_note(at, NO_OCTAVE_MARK, note, ending, false);
  };
  const auto store_bar = [](char* at) { at[0] = BAR_SPACE; };
  const auto tell_mark = [&c, &mark](std::uint64_t at) {
    tell_pieces_since(c, at, event_offset(c), {{PieceKind::octave, mark.size}});
  };
  const auto tell_body = [&c, &note, &ending](std::uint64_t at) {
    tell_note(c, at, 0, note, ending, false);
  };
  const auto tell_bar = [&c](std::uint64_t at) {
    tell_pieces_since(c, at, event_offset(c), {{PieceKind::space, 1}});
  };
  return put(mark.size, store_mark, tell_mark) &&
         put(std::size_t{note.name_size} + ending.size, store_body, tell_body) &&
         put(bar_space ? 1 : 0, store_bar, tell_bar);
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
  const bool tells = c.stream.pieces != nullptr;
  if (!in_brace) return write_ended(c, info, octave_step(info, w.octave), w.cur_length, tells);
  return write_in_brace(c, note, info, tells);
}

bool write_in_brace_apart(Converter& c, int note, const NoteInfo& info, bool tells) {
  const WalkState& w = c.stream.state;
  if (has_companion(note)) {
    const NoteInfo companion = note_info(note + w.brace_offset);
    if (!write_note_text(c, companion, octave_step(companion, w.octave), NO_ENDING, false, tells)) {
      return false;
    }
  }
  return write_note_text(c, info, octave_step(info, w.octave), NO_ENDING, false, tells);
}

bool advance_bar(Converter& c, int length) {
  WalkState& w = c.stream.state;
  w.bar_pos = static_cast<std::int32_t>(bar_position_after(w.bar_pos, length));
  return w.bar_pos != 0 || emit_as(c, PieceKind::space, event_offset(c), BAR_SPACE_TEXT);
}

}  // namespace tobrel
