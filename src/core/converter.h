// The working record of a conversion, made of the parts its layers use: the options, the song
// (its bytes and header), the walk of the stream being written, the shortcuts the tests switch
// off, the output and the first fault.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fault_words.h"
#include "core/loop_frame.h"
#include "core/output.h"
#include "core/pass_cache.h"
#include "core/piece_log.h"
#include "core/text_buffer.h"
#include "core/walk_state.h"

namespace tobrel {

// The first fault found in the song. `where` names the header, a title or a stream.
struct Fault {
  const char* what = nullptr;
  std::string where;
  std::uint32_t offset = 0;
};

inline constexpr std::int32_t DEFAULT_COLUMNS = 78;

// The part index while the pattern section is written: its lines are never wrapped.
inline constexpr std::int32_t PATTERN_SECTION = -1;

// A column option that no line reaches: a stream's text, and so its line, is shorter.
inline constexpr std::int32_t NO_WRAP = INT32_MAX;

// Bytes of the song's image.
using Bytes = std::span<const std::uint8_t>;

// The song: the file's bytes, unchanged (the caller owns them), and its header. Offset 0 stands
// for absent.
struct SongFile {
  std::span<const std::uint8_t> image;
  std::vector<std::uint16_t> part_starts;
  std::uint16_t pattern_table = 0;
  std::int32_t part_count = 0;
  std::uint16_t title = 0;
  std::uint16_t title2 = 0;
};

// The offset in the song of the event whose class byte stands at `event` in the image.
inline std::uint32_t offset_in(const SongFile& song, const std::uint8_t* event) {
  return static_cast<std::uint32_t>(event - song.image.data());
}

// The shortcuts of the walk, each of which the tests and the fuzz script switch off to compare the
// conversion with the plain way; the library's interface always takes them.
struct Shortcuts {
  // Off, every pass of a called stream is walked.
  bool replay_passes = true;
  // Off, every part that may loop is walked first for its loop point, without text.
  bool guess_loop_points = true;
};

// The options of the conversion, as the caller gave them.
struct Options {
  std::int32_t columns = DEFAULT_COLUMNS;
  bool ticks = false;
};

// The walk of one stream: the part it writes and how its lines wrap, which the section code sets,
// and what is put back to where every walk starts before each: the state its text depends on, its
// loop frames, the text, and the passes of its called streams seen so far. The event being handled
// and the open passes are set anew as the walk goes, not put back.
struct StreamWalk {
  WalkState state;
  LineState line;
  // The document's: the offset still to be marked as the loop point, 0 for none.
  std::int32_t loop_point = 0;
  // The part whose letter begins the lines, or PATTERN_SECTION.
  std::int32_t part_index = 0;
  // The column option of the stream's lines: the caller's for a part, NO_WRAP for the pattern
  // section, whose lines are never wrapped.
  std::int32_t line_columns = DEFAULT_COLUMNS;
  // Whether text is written at all: the first walk of a part only looks for the loop point.
  bool writes_text = true;
  std::uint32_t event_at = 0;    // the offset of the event being handled
  std::int32_t stack_depth = 0;  // frames in use
  std::array<LoopFrame, MAX_FRAMES> loop_stack{};
  TextBuffer text;
  PassCache passes;
  // The pieces of the text, when the caller asked for them; else null.
  PieceLog* pieces = nullptr;
};

// Ten calls of count 255 nested in each other would keep a walk busy for years; a song whose walks
// handle more events than this in all is at fault. The limit is the song's, not each walk's, or
// thousands of streams each just inside it would add up to hours.
inline constexpr std::uint64_t MAX_EVENTS = std::uint64_t{1} << 28;

inline constexpr FaultWords EVENT_LIMIT_WORDS =
    words_with_number("the song passes ", MAX_EVENTS, " events");
inline constexpr const char* FAULT_EVENT_LIMIT = EVENT_LIMIT_WORDS.text;

// The parts that the walk reads at every event lie first, near each other.
struct Converter {
  Options options;
  SongFile song;
  // Events handled so far in the whole song, whose limit is the song's.
  std::uint64_t events = 0;
  StreamWalk stream;
  Shortcuts shortcuts;
  Output out;
  Fault fault;
};

// How a conversion ended: the whole document written; the text up to a fault of the song
// written, with the fault recorded; or stopped because the output asked to stop.
enum class Status { ok, malformed, stopped };

// The working record of a conversion of `song` with `options` into `out`: the one way to make
// one. The shortcuts are all taken unless `shortcuts` turns some off.
Converter make_converter(const Options& options, std::span<const std::uint8_t> song, Output out,
                         Shortcuts shortcuts = {});

// Where the image holds the class byte of the event being handled.
inline const std::uint8_t* event_place(const Converter& c) {
  return c.song.image.data() + c.stream.event_at;
}

// The bytes that fit on a line from `column` on before it reaches the column option `columns`;
// none, or fewer than none, for a column option of 0 or less.
inline std::int64_t line_room(std::int64_t column, std::int64_t columns) {
  return columns - column - 1;
}

// Puts the walk back to where every walk starts, with an empty text, for the part `part_index`
// (or PATTERN_SECTION) whose lines wrap at `columns`. The cache of passes is emptied with the
// text, since its passes refer to stretches of that text.
void reset_stream(StreamWalk& stream, std::int32_t part_index, std::int32_t columns);

// Hands `bytes` to the output as one piece of the kind `kind`, made by the song's byte at
// `offset`: a title line or a line end, which no stream writes.
void write_piece_out(Converter& c, std::string_view bytes, PieceKind kind, std::int32_t offset);

// The pieces told so far belong to text handed over; the next stream's text starts after it.
void commit_pieces(Converter& c);

// Records the first fault of the song; later ones are consequences of it and are dropped.
void set_fault(Fault& fault, const char* what, std::uint32_t offset);

// The fault as one line, "what in where at offset N": the diagnostic that follows the file name.
std::string fault_line(const Fault& fault);

}  // namespace tobrel
