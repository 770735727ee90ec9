// The quick path of the walk: note bytes, rests, lengths, ties and brace groups, the events most
// of a stream is made of, with the state they read and change held in locals, on which the note
// writer's quick case writes. Written to the
// record one by one, the text would make the compiler load every field of the record again after
// each byte. The walker loads the state before a stretch of quick events and puts it back before
// any other event, which takes the full way.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/converter.h"
#include "core/reader.h"
#include "mml/emitter.h"
#include "mml/length.h"
#include "mml/note_text.h"
#include "mml/note_writer.h"
#include "translate/event_bytes.h"
#include "translate/walker.h"

namespace tobrel {

// The note of each note byte, and the rest's.
inline constexpr std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> BYTE_NOTES = [] {
  std::array<NoteInfo, REST_BYTE - FIRST_NOTE + 1> notes{};
  for (int b = FIRST_NOTE; b < REST_BYTE; ++b) {
    notes[static_cast<std::size_t>(b - FIRST_NOTE)] = note_info_of(b - NOTE_BYTE_BIAS);
  }
  notes[REST_BYTE - FIRST_NOTE] = note_info_of(REST);
  return notes;
}();

// Every note byte names a note above 0, which changes the octave to its own; the rest does not.
static_assert(std::all_of(BYTE_NOTES.begin(), BYTE_NOTES.end() - 1,
                          [](const NoteInfo& n) { return n.moves; }) &&
              !BYTE_NOTES.back().moves);

// What the quick path does with note bytes and rests: it passes them by in a walk that writes no
// text, leaves them to the full way (pattern calls, a line break that is due, a note before any
// length), or writes them, inside a brace group or not. The walker picks the mode before each
// stretch of quick events; a stretch that writes goes from one of its two modes to the other at
// each brace open and close. Each mode's loop is compiled for it, with only its own state in use.
enum class QuickMode { pass, leave, write, write_in_brace };

inline constexpr bool writes(QuickMode mode) {
  return mode == QuickMode::write || mode == QuickMode::write_in_brace;
}

inline QuickMode quick_mode(const Converter& c) {
  const WalkState& w = c.walk;
  if (!c.writes_text) return QuickMode::pass;
  if (w.force_break || (w.call_mode & CALL_MODE_PATTERNS) != 0 || w.cur_length == 0) {
    return QuickMode::leave;
  }
  return w.in_brace ? QuickMode::write_in_brace : QuickMode::write;
}

struct QuickState {
  // The bytes ahead that quick events may start in: up to the loop point when it lies ahead,
  // where its mark is due, and no more than the events left below the limit, since each event
  // takes a byte. Each event takes its bytes off the front.
  std::span<const std::uint8_t> ahead;
  const std::uint8_t* from;    // where the stretch began
  std::uint32_t long_lengths;  // events of two bytes
  bool in_brace;
  bool tie;
  bool ticks;
  // The length and the bar position are held in 64 bits, the width of the index and the sum they
  // go into for each note, which then takes no sign extension of either.
  std::int64_t length;
  std::int32_t brace_length;
  // Only for the modes that write.
  std::int32_t brace_offset;
  const NoteEndings* endings;
  // Where the text goes, and how far it may go: in the room at hand and on the line, before it
  // reaches the column option.
  char* out;
  char* limit;
  std::int32_t octave;
  std::int64_t bar_pos;
};

template <QuickMode MODE>
QuickState quick_state(Converter& c, std::span<const std::uint8_t> image, std::uint32_t start) {
  const WalkState& w = c.walk;
  std::uint64_t end = std::min<std::uint64_t>(image.size(), start + (MAX_EVENTS - c.events));
  const auto loop_point = static_cast<std::uint32_t>(w.loop_point);
  if (loop_point != 0 && loop_point >= start) end = std::min<std::uint64_t>(end, loop_point);
  QuickState q{};
  q.ahead = image.first(static_cast<std::size_t>(std::max<std::uint64_t>(end, start)))
                .subspan(std::min<std::size_t>(start, image.size()));
  q.from = q.ahead.data();
  q.in_brace = w.in_brace;
  q.tie = w.tie;
  q.length = w.cur_length;
  q.brace_length = w.brace_length;
  if constexpr (writes(MODE)) {
    q.ticks = c.ticks;
    q.brace_offset = w.brace_offset;
    q.endings = &note_endings(c.ticks, w.tie);
    const QuickRoom room = buffer_quick_room(c.text);
    q.out = room.at;
    const std::int64_t fits = line_room(w.column, c.columns);
    q.limit = room.at + std::clamp<std::int64_t>(fits, 0, static_cast<std::int64_t>(room.size));
    q.octave = w.octave;
    q.bar_pos = w.bar_pos;
  }
  return q;
}

// Puts the state back into the record; returns how far the walk has come.
template <QuickMode MODE>
std::uint32_t put_back(Converter& c, const QuickState& q, std::uint32_t start) {
  WalkState& w = c.walk;
  const auto taken = static_cast<std::uint32_t>(q.ahead.data() - q.from);
  c.events += taken - q.long_lengths;
  w.cur_length = static_cast<std::int32_t>(q.length);
  w.brace_length = q.brace_length;
  w.tie = q.tie;
  if constexpr (writes(MODE)) {
    w.in_brace = q.in_brace;
    w.octave = q.octave;
    w.bar_pos = static_cast<std::int32_t>(q.bar_pos);
    // The buffer is as the stretch found it: what the stretch wrote is made text only here.
    const std::ptrdiff_t written = q.out - buffer_quick_room(c.text).at;
    buffer_commit(c.text, static_cast<std::size_t>(written));
    w.column = static_cast<std::int32_t>(w.column + written);
  }
  return start + taken;
}

template <QuickMode MODE>
[[gnu::always_inline]] inline bool quick_note(QuickState& q, std::uint8_t b) {
  if constexpr (MODE == QuickMode::write) {
    const NoteInfo& note = BYTE_NOTES[b - FIRST_NOTE];
    return put_ended(q, note, b == REST_BYTE ? 0 : note.octave - q.octave, q.length);
  }
  if constexpr (MODE == QuickMode::write_in_brace) {
    return put_in_brace(q, b == REST_BYTE ? REST : b - NOTE_BYTE_BIAS, BYTE_NOTES[b - FIRST_NOTE]);
  }
  return MODE == QuickMode::pass;
}

// Inside a brace group a length is the group's as well.
template <QuickMode MODE>
void set_quick_length(QuickState& q, std::int32_t length) {
  q.length = length;
  if constexpr (MODE == QuickMode::write_in_brace) {
    q.brace_length = length;
  } else if constexpr (MODE != QuickMode::write) {
    if (q.in_brace) q.brace_length = length;
  }
}

template <QuickMode MODE>
void set_quick_tie(QuickState& q, bool tie) {
  q.tie = tie;
  if constexpr (writes(MODE)) q.endings = &note_endings(q.ticks, tie);
}

// The brace group's open and close, which the modes that write take like notes; the close ends
// like a note of the group's length. Returns whether the walk goes on in MODE: after the open or
// close that changes the mode, taken here, it goes on in the other.
template <QuickMode MODE>
bool put_brace(QuickState& q, std::uint8_t b) {
  if (b == BRACE_OPEN) {
    if (!put_brace_open(q)) return false;
    q.in_brace = true;
  } else if (b != BRACE_CLOSE || !put_brace_close(q, q.brace_length)) {
    return false;
  } else {
    q.in_brace = false;
  }
  if (q.in_brace == (MODE == QuickMode::write_in_brace)) return true;
  q.ahead = q.ahead.subspan(1);
  return false;
}

// Handles the event ahead when it is a quick one, taking its bytes. Returns false when it is not,
// changing nothing, and after a brace open or close that changes the mode, which it takes. A long
// length whose second byte lies past the bytes ahead is left to the full way, and so is a note that
// does not fit on the line: the full way breaks it.
template <QuickMode MODE>
[[gnu::always_inline]] inline bool quick_event(QuickState& q) {
  std::uint8_t b = 0;
  if (!byte_at(q.ahead, 0, b)) return false;
  if (b >= FIRST_NOTE && b < REST_BYTE) {
    if (!quick_note<MODE>(q, b)) return false;
  } else if (b != TERMINATOR && b < LONG_LENGTH) {
    set_quick_length<MODE>(q, b);
  } else if (b == LONG_LENGTH) {
    std::uint8_t d = 0;
    if (!byte_at(q.ahead, 1, d)) return false;
    set_quick_length<MODE>(q, long_length(d));
    q.ahead = q.ahead.subspan(1);
    ++q.long_lengths;
  } else if (b == REST_BYTE) {
    if (!quick_note<MODE>(q, REST_BYTE)) return false;
  } else if (b == TIE_ON || b == TIE_OFF) {
    set_quick_tie<MODE>(q, b == TIE_ON);
  } else if (!writes(MODE) || !put_brace<MODE>(q, b)) {
    return false;
  }
  q.ahead = q.ahead.subspan(1);
  return true;
}

// The quick events from `cursor` on, with the state loaded before and put back after them.
// The cursor is a reference, which the stores of the text might change as far as the compiler can
// tell: the walk moves a copy of it.
template <QuickMode MODE>
void walk_quick_events_as(Converter& c, std::span<const std::uint8_t> image,
                          std::uint32_t& cursor) {
  const std::uint32_t start = cursor;
  QuickState q = quick_state<MODE>(c, image, start);
  if constexpr (writes(MODE)) {
    for (bool in_brace = q.in_brace;; in_brace = q.in_brace) {
      if (in_brace) {
        while (quick_event<QuickMode::write_in_brace>(q)) {
        }
      } else {
        while (quick_event<QuickMode::write>(q)) {
        }
      }
      if (q.in_brace == in_brace) break;
    }
  } else {
    while (quick_event<MODE>(q)) {
    }
  }
  cursor = put_back<MODE>(c, q, start);
}

// The quick events ahead, in the mode the walk is in. Inlined into the walker's loop; each mode's
// stretch is a function of its own, with only the state that mode uses, and a stretch that writes
// starts in the mode of the brace group it is in. The byte ahead is looked at first: after a
// command, another is as likely as a note.
[[gnu::always_inline]] inline void walk_quick_events(Converter& c,
                                                     std::span<const std::uint8_t> image,
                                                     std::uint32_t& cursor) {
  std::uint8_t b = 0;
  if (!byte_at(image, cursor, b) || b == TERMINATOR || b > REST_BYTE) return;
  switch (quick_mode(c)) {
    case QuickMode::pass: walk_quick_events_as<QuickMode::pass>(c, image, cursor); return;
    case QuickMode::leave: walk_quick_events_as<QuickMode::leave>(c, image, cursor); return;
    case QuickMode::write:
    case QuickMode::write_in_brace:
      walk_quick_events_as<QuickMode::write>(c, image, cursor);
      return;
  }
}

}  // namespace tobrel
