// Resetting the walk of a stream, and recording faults.
#include "core/converter.h"

namespace tobrel {

// Of the song only the image is set here. The header fields keep their zeros, which stand for
// absent, and the span copies no bytes, so the caller's must outlive the record.
Converter make_converter(const Options& options, std::span<const std::uint8_t> song, Output out,
                         Shortcuts shortcuts) {
  Converter c;
  c.options = options;
  c.song.image = song;
  c.shortcuts = shortcuts;
  c.out = out;
  return c;
}

void reset_stream(StreamWalk& stream, std::int32_t part_index, std::int32_t columns) {
  stream.part_index = part_index;
  stream.line_columns = part_index == PATTERN_SECTION ? NO_WRAP : columns;
  stream.loop_stack.fill(LoopFrame{});
  stream.stack_depth = 0;
  stream.state = WalkState{};
  if (stream.pieces != nullptr) stream.state.form = note_form::TOLD;
  // At column 0 with 78 columns the room is 78 - 0 - 1 = 77 bytes.
  stream.line = LineState{line_room(0, stream.line_columns)};
  stream.loop_point = 0;
  stream.writes_text = true;
  buffer_clear(stream.text);
  pass_cache_clear(stream.passes);
  if (stream.pieces != nullptr) piece_drop_stream(*stream.pieces);
}

void write_piece_out(Converter& c, std::string_view bytes, PieceKind kind, std::int32_t offset) {
  PieceLog* log = c.stream.pieces;
  if (log != nullptr && !bytes.empty()) {
    // Measured before write_out, so that the difference in room is where the piece begins;
    // commit_pieces measures again once the bytes are out.
    piece_add(*log, log->room_at_start - c.out.room, kind, offset);
  }
  write_out(c.out, bytes);
  commit_pieces(c);
}

void commit_pieces(Converter& c) {
  PieceLog* log = c.stream.pieces;
  if (log != nullptr) piece_commit(*log, log->room_at_start - c.out.room);
}

void set_fault(Fault& fault, const char* what, std::uint32_t offset) {
  // A null `what` is the mark of no fault yet. `where` is not touched here.
  if (fault.what != nullptr) return;
  fault.what = what;
  fault.offset = offset;
}

// Needs a recorded fault, since a string cannot be made from a null `what`.
std::string fault_line(const Fault& fault) {
  return std::string(fault.what) + " in " + fault.where + " at offset " +
         std::to_string(fault.offset);
}

}  // namespace tobrel
