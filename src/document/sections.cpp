// Assembling the document. Each stream's text is collected whole and printed only when its walk
// ends without a fault, so a faulty stream prints nothing of itself and nothing after it.
#include "document/sections.h"

#include <string>

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/names.h"
#include "translate/walker.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// Returns false when the output asked to stop or the text reached the cap. The texts that follow
// are held to the room left. The line end is a piece of its own.
bool print_text(Converter& c, std::string_view line_end) {
  if (c.stream.pieces != nullptr) {
    piece_add(*c.stream.pieces, c.stream.pieces->base + buffer_size(c.stream.text),
              PieceKind::line_end, NO_BYTE);
  }
  buffer_write(c.stream.text, c.out, line_end);
  buffer_keep(c.stream.text, c.out);
  commit_pieces(c);
  return !c.out.stopped;
}

// Whether a stream's walk ended because its text passed the cap: its text up to the cap is then
// handed over, and the conversion ends with it, whatever the rest of the stream holds.
bool passed_cap(Fault& fault, TextBuffer& text, Output& out) {
  if (fault.what != TEXT_PASSES_CAP) return false;
  fault = Fault{};
  buffer_write(text, out);
  return true;
}

std::string part_label(int index) {
  const char letter = part_letter(index);
  std::string label = "part ";
  if (letter > ' ' && letter < 0x7F) {
    label += letter;
    label += ' ';
  }
  return label + "(index " + std::to_string(index) + ")";
}

bool fail_in(Fault& fault, std::string where) {
  fault.where = std::move(where);
  return false;
}

}  // namespace

bool write_pattern_section(Converter& c) {
  if (c.song.pattern_table == 0) return true;
  // Entries run to the end of the file; a last single byte makes no entry.
  std::uint32_t at = c.song.pattern_table;
  for (std::uint64_t k = 0; at + 2 <= c.song.image.size(); ++k) {
    const std::uint16_t start = read_u16(c.song.image, c.fault, at);
    reset_stream(c.stream, PATTERN_SECTION, c.options.columns);
    c.stream.state.form |= note_form::CALLS_PATTERNS | note_form::NO_LENGTH;
    c.stream.state.cur_length = 0;
    const PatternName name = pattern_name(k);
    emit_as(c, PieceKind::pattern_head, NO_BYTE, "!!"sv, name.view(), "g "sv);
    walk_stream(c, start);
    if (passed_cap(c.fault, c.stream.text, c.out)) return false;
    if (c.fault.what != nullptr) {
      return fail_in(c.fault,
                     "pattern " + std::string(name.view()) + "g (index " + std::to_string(k) + ")");
    }
    if (!print_text(c, "\n")) return false;
  }
  write_piece_out(c, "\n", PieceKind::line_end, NO_BYTE);
  buffer_keep(c.stream.text, c.out);
  return !c.out.stopped;
}

// The part's text: a walk from its start with the loop point to be marked (0 for none).
void walk_for_text(Converter& c, int index, std::uint16_t start, std::int32_t loop_point) {
  reset_stream(c.stream, index, c.options.columns);
  c.stream.loop_point = loop_point;
  const char head[] = {part_letter(index), ' '};
  emit_as(c, PieceKind::part_head, NO_BYTE, std::string_view(head, sizeof head));
  walk_stream(c, start);
}

// The offset named by the end-with-loop command that ends the part's walk, or 0, learnt by a walk
// that writes no text. Without text it cannot see the text limit; a fault it meets is met again,
// or the text limit before it, by the walk for the text, whose flow is the same. Its events are
// handled again by that walk, so they count once.
std::int32_t find_loop_point(Converter& c, int index, std::uint16_t start) {
  const std::uint64_t events = c.events;
  reset_stream(c.stream, index, c.options.columns);
  c.stream.writes_text = false;
  walk_stream(c, start);
  const std::int32_t loop_point = c.fault.what == nullptr ? c.stream.loop_point : 0;
  c.fault = Fault{};
  c.events = events;
  return loop_point;
}

// A part that ends with the end-with-loop command is walked twice: once to learn its loop point,
// then for its text, marking the loop point where the walk reaches it. The parts before tell
// when a guess is likely to be right (none after a part that did not loop): then the text is
// written at once with the guess. The walk ends with the loop point that the command names, or
// with the guess unmarked when it never reached it, or with 0 after marking it: unless that is the
// guess, the part is walked again with it. So it is too when the walk met the text limit or passed
// the cap, which the marker could move, and which end it before the end-with-loop command.
bool write_part_block(Converter& c, LoopGuess& guess, int index) {
  const std::uint16_t start = c.song.part_starts[static_cast<std::size_t>(index)];
  std::int32_t loop_point =
      c.shortcuts.guess_loop_points
          ? guess_loop_point(guess, c.song.image, c.song.part_starts, index, start)
          : LEARN_FIRST;
  if (loop_point == LEARN_FIRST) {
    loop_point = find_loop_point(c, index, start);
    walk_for_text(c, index, start, loop_point);
  } else {
    const std::uint64_t events = c.events;
    walk_for_text(c, index, start, loop_point);
    if (c.fault.what == FAULT_TEXT_LIMIT || c.fault.what == TEXT_PASSES_CAP) {
      c.fault = Fault{};
      c.events = events;
      loop_point = find_loop_point(c, index, start);
      walk_for_text(c, index, start, loop_point);
    } else if (c.fault.what == nullptr && c.stream.loop_point != loop_point) {
      loop_point = c.stream.loop_point;
      c.events = events;
      walk_for_text(c, index, start, loop_point);
    }
  }
  remember_loop_point(guess, start, loop_point);
  if (passed_cap(c.fault, c.stream.text, c.out)) return false;
  if (c.fault.what != nullptr) return fail_in(c.fault, part_label(index));
  return print_text(c, "\n\n");
}

}  // namespace tobrel
