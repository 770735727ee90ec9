// The walker: one event after another, each dispatched once. The notes, rests, lengths, ties and
// brace groups that most of a stream is made of have a quick case inside their own branch, which
// works on the state held in locals (`Pen`); an event that needs the record (a command, a
// terminator, a note that does not fit on the line) puts that state back, has its operands checked
// once against the image and takes its full way (translate/commands.h).
#include "translate/walker.h"

#include <algorithm>
#include <array>

#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/note_text.h"
#include "mml/note_writer.h"
#include "translate/commands.h"
#include "translate/event_bytes.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// The note of each note byte, and the rest's.
constexpr std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> BYTE_NOTES = [] {
  std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> notes{};
  for (int b = FIRST_NOTE; b < REST_BYTE; ++b) {
    notes[static_cast<std::size_t>(b - FIRST_NOTE)] = note_info_of(b - NOTE_BYTE_BIAS);
  }
  notes[REST_BYTE - FIRST_NOTE] = note_info_of(REST);
  return notes;
}();

// The walk's place, and the state of the quick cases.
struct Walk {
  const std::uint8_t* at;  // the cursor
  // The quick cases stop here for the record to check: at the end of the image, at the loop point
  // when it lies ahead (its mark is due there), and no further than the events left below the
  // limit, since each event takes a byte.
  const std::uint8_t* bound;
  Pen pen;
};

std::uint32_t offset_of(const SongFile& song, const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at - song.image.data());
}

// Puts the walk at `at`, with the bound worked out from there.
void place(Converter& c, Walk& k, std::uint32_t at) {
  const std::uint8_t* bytes = c.song.image.data();
  std::uint64_t bound = std::min<std::uint64_t>(c.song.image.size(), at + (MAX_EVENTS - c.events));
  const auto loop_point = static_cast<std::uint32_t>(c.stream.state.loop_point);
  if (loop_point != 0 && loop_point >= at) bound = std::min<std::uint64_t>(bound, loop_point);
  k.at = bytes + at;
  k.bound = bytes + bound;
  c.stream.quick_start = at;
}

// The stream's state taken into the pen. No room at all where notes are not written at once:
// while a line break is due, while note bytes call patterns, and before any length.
Pen hold(StreamWalk& stream, const Options& options) {
  const WalkState& w = stream.state;
  const QuickRoom room = buffer_quick_room(stream.text);
  Pen p;
  p.out = room.at;
  p.limit = room.at;
  if (!w.force_break && (w.call_mode & CALL_MODE_PATTERNS) == 0 && w.cur_length != 0) {
    const std::int64_t fits = line_room(w.column, options.columns);
    p.limit += std::clamp<std::int64_t>(fits, 0, static_cast<std::int64_t>(room.size));
  }
  p.endings = &note_endings(options.ticks, w.tie);
  p.length = w.cur_length;
  p.bar_pos = w.bar_pos;
  p.octave = w.octave;
  return p;
}

// The text the quick cases stored is made text only here.
[[gnu::always_inline]] inline void release(StreamWalk& stream, const Options& options,
                                           const Pen& p) {
  WalkState& w = stream.state;
  const std::ptrdiff_t written = p.out - buffer_quick_room(stream.text).at;
  buffer_commit(stream.text, static_cast<std::size_t>(written));
  w.column = static_cast<std::int32_t>(w.column + written);
  w.cur_length = static_cast<std::int32_t>(p.length);
  w.bar_pos = static_cast<std::int32_t>(p.bar_pos);
  w.octave = p.octave;
  w.tie = p.endings == &note_endings(options.ticks, true);
}

// The record takes over: the pen put back and the events so far counted. Returns the cursor's
// offset. Inlined where the quick cases leave off, from the registers they hold the pen in: a pen
// passed to a function would be copied, and one whose address a call took would live in memory,
// where every store of the text could change it as far as the compiler can tell.
[[gnu::always_inline]] inline std::uint32_t hand_over(Converter& c, const Walk& k) {
  release(c.stream, c.options, k.pen);
  const std::uint32_t at = offset_of(c.song, k.at);
  c.events += at - c.stream.quick_start;
  return at;
}

// What the record checks at the bound: the event limit, the loop point's mark (before the text of
// the event that begins there, never on an operand byte; offsets past 64 KiB are never marked) and
// the end of the image. Returns false when the walk ends.
[[gnu::noinline]] bool cross_bound(Converter& c, std::uint32_t at) {
  if (c.events >= MAX_EVENTS) {
    set_fault(c.fault, FAULT_EVENT_LIMIT, at);
    return false;
  }
  if (at == static_cast<std::uint32_t>(c.stream.state.loop_point) &&
      c.stream.state.loop_point != 0) {
    emit(c, " L "sv);
    c.stream.state.loop_point = 0;
  }
  if (at >= c.song.image.size()) {
    set_fault(c.fault, FAULT_END_OF_FILE, at);
    return false;
  }
  return true;
}

// A note byte or the rest written at once, when it fits; inside a brace group after its companion.
// Instantiated for the rest and for the note bytes, which each have a branch of their own.
template <bool IS_REST>
[[gnu::always_inline]] inline bool put_note_byte(const WalkState& w, Pen& p, std::uint8_t b) {
  const NoteInfo& note = BYTE_NOTES[b - FIRST_NOTE];
  if (w.in_brace) [[unlikely]] {
    return put_in_brace(p, IS_REST ? REST : b - NOTE_BYTE_BIAS, note, w.brace_offset);
  }
  return put_ended(p, note, IS_REST ? 0 : note.octave - p.octave, p.length);
}

// Where the walk goes on after an event the full way: nowhere, the walk ends.
constexpr std::uint32_t WALK_ENDS = UINT32_MAX;

// The event at the cursor the full way, with the record holding the state: counted, its operands
// checked once against the image, and its case run; returns where the walk goes on.
[[gnu::noinline]] std::uint32_t full_way(Converter& c, std::uint32_t at) {
  const std::uint8_t b = c.song.image[at];
  const EventCase event = EVENT_CASES[b];
  ++c.events;
  c.stream.event_at = at;
  Bytes operands;
  if (!take_operands(c, c.song.image, at, event.operand_size, operands)) return WALK_ENDS;
  std::uint32_t next = at + 1 + event.operand_size;
  if (!take_full_way(c, event.event, b, operands, next) || c.fault.what != nullptr) {
    return WALK_ENDS;
  }
  return next;
}

}  // namespace

void request_line_break(WalkState& w) {
  w.force_break = true;
}

// The pen takes the state from the record before the first event and after each event the full
// way; the quick cases stay in the inner loop, and every event the full way leaves it, so that the
// compiler keeps none of the pen across the calls of the full way. The bytes with a quick case are
// told apart by the class tests of the table, in the order of how often songs have them: branches
// that the processor predicts from the events before, where one jump through a table of cases
// would be mispredicted at most events.
void walk_stream(Converter& c, std::uint32_t start) {
  std::uint32_t next = start;
  while (next != WALK_ENDS) {
    Walk k;
    place(c, k, next);
    k.pen = hold(c.stream, c.options);
    for (;;) {
      if (k.at >= k.bound) {
        next = hand_over(c, k);
        if (!cross_bound(c, next)) return;
        break;
      }
      const std::uint8_t b = *k.at;
      Pen& p = k.pen;
      if (is_note_byte(b)) {
        // Notes move no loop point: the first walk of a part passes them by.
        if (!c.stream.writes_text || put_note_byte<false>(c.stream.state, p, b)) {
          ++k.at;
          continue;
        }
      } else if (is_length_byte(b)) {
        // The first length after none takes the full way: the pen taken anew after it has room
        // for notes.
        if (p.length != 0) {
          set_length(c.stream.state, p.length, b);
          ++k.at;
          continue;
        }
      } else if (b == TIE_ON || b == TIE_OFF) {
        p.endings = &note_endings(c.options.ticks, b == TIE_ON);
        ++k.at;
        continue;
      } else if (b == REST_BYTE) {
        if (!c.stream.writes_text || put_note_byte<true>(c.stream.state, p, REST_BYTE)) {
          ++k.at;
          continue;
        }
      } else if (b == BRACE_OPEN) {
        if (c.stream.writes_text && put_brace_open(p)) {
          c.stream.state.in_brace = true;
          ++k.at;
          continue;
        }
      } else if (b == BRACE_CLOSE) {
        if (c.stream.writes_text && put_brace_close(p, c.stream.state.brace_length)) {
          c.stream.state.in_brace = false;
          ++k.at;
          continue;
        }
      } else if (b == LONG_LENGTH) {
        // An operand past the bound is the record's to check.
        if (k.at + 1 < k.bound && p.length != 0) {
          set_length(c.stream.state, p.length, long_length(k.at[1]));
          k.at += 2;
          // The operand is no event: taken off the count, which the bytes passed make up.
          --c.events;
          continue;
        }
      }
      next = full_way(c, hand_over(c, k));
      break;
    }
  }
}

}  // namespace tobrel
