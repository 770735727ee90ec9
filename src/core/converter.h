// The working record of a conversion, made of the parts its layers use: the options, the song
// (its bytes and header), the walk of the stream being written, the shortcuts the tests switch
// off, the output and the first fault.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/loop_frame.h"
#include "core/output.h"
#include "core/pass_cache.h"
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

// The walk of one stream: the part it writes, which the section code sets, and what is put back
// to where every walk starts before each: the state its text depends on, the event being handled,
// its loop frames, the text, and the passes of its called streams seen so far.
struct StreamWalk {
  WalkState state;
  // The part whose letter begins the lines, or PATTERN_SECTION.
  std::int32_t part_index = 0;
  // Whether text is written at all: the first walk of a part only looks for the loop point.
  bool writes_text = true;
  std::uint32_t event_at = 0;  // the offset of the event being handled
  // Where the walker's quick cases began their run: when the record takes over, each byte passed
  // since is counted as an event. Kept here, out of the registers that the quick cases need.
  std::uint32_t quick_start = 0;
  std::int32_t stack_depth = 0;  // frames in use
  std::array<LoopFrame, MAX_FRAMES> loop_stack{};
  TextBuffer text;
  PassCache passes;
};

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

// Puts the walk back to where every walk starts, with an empty text. The cache of passes is
// emptied with the text, since its passes refer to stretches of that text.
void reset_stream(StreamWalk& stream);

// Records the first fault of the song; later ones are consequences of it and are dropped.
void set_fault(Fault& fault, const char* what, std::uint32_t offset);

// The fault as one line, "what in where at offset N": the diagnostic that follows the file name.
std::string fault_line(const Fault& fault);

}  // namespace tobrel
