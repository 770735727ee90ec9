// The quick path of the walk: note bytes, rests and lengths, the events most of a stream is made
// of, with the state they read and change held in locals. Written to the record one by one, the
// text would make the compiler load every field of the record again after each byte. The walker
// loads the state before a stretch of quick events and puts it back before any other event, which
// takes the full way.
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

// What the quick path does with note bytes and rests: it passes them by in a walk that writes no
// text, leaves them to the full way (pattern calls, a line break that is due, a length outside
// the table), or writes them. The walker picks the mode before each stretch of quick events, and
// the stretch is compiled for it, with only its own state in locals.
enum class QuickMode { pass, leave, write };

inline QuickMode quick_mode(const Converter& c) {
  const WalkState& w = c.walk;
  if (!c.writes_text) return QuickMode::pass;
  if (w.force_break || (w.call_mode & CALL_MODE_PATTERNS) != 0 || w.cur_length < 1 ||
      w.cur_length > MAX_STREAM_LENGTH) {
    return QuickMode::leave;
  }
  return QuickMode::write;
}

struct QuickState {
  // The bytes quick events may start in: up to the loop point when it lies ahead, where its mark
  // is due, and no more than the events left below the limit, since each event takes a byte.
  std::span<const std::uint8_t> bytes;
  std::uint32_t start;
  std::uint32_t long_lengths;  // events of two bytes
  bool in_brace;
  bool tie;
  bool ticks;
  std::int32_t length;
  std::int32_t brace_length;
  // Only for the mode that writes.
  std::int32_t brace_offset;
  const NoteEndings* endings;
  // Where the text goes, and how many bytes fit: in the room at hand and on the line, before it
  // reaches the column option. Both shrink by what is written.
  char* out;
  std::int64_t room;
  std::int32_t octave;
  std::int32_t bar_pos;
};

template <QuickMode MODE>
QuickState quick_state(Converter& c, std::span<const std::uint8_t> image, std::uint32_t start) {
  const WalkState& w = c.walk;
  std::uint64_t end = std::min<std::uint64_t>(image.size(), start + (MAX_EVENTS - c.events));
  const auto loop_point = static_cast<std::uint32_t>(w.loop_point);
  if (loop_point >= start) end = std::min<std::uint64_t>(end, loop_point);
  QuickState q{};
  q.bytes = image.first(static_cast<std::size_t>(std::max<std::uint64_t>(end, start)));
  q.start = start;
  q.in_brace = w.in_brace;
  q.tie = w.tie;
  q.length = w.cur_length;
  q.brace_length = w.brace_length;
  if constexpr (MODE == QuickMode::write) {
    q.ticks = c.ticks;
    q.brace_offset = w.brace_offset;
    q.endings = &note_endings(c.ticks, w.tie);
    const QuickRoom room = buffer_quick_room(c.text);
    q.out = room.at;
    q.room = std::min(static_cast<std::int64_t>(room.size), line_room(w.column, c.columns));
    q.octave = w.octave;
    q.bar_pos = w.bar_pos;
  }
  return q;
}

// Puts the state back into the record, the walk having come to `at`.
template <QuickMode MODE>
void put_back(Converter& c, const QuickState& q, std::uint32_t at) {
  WalkState& w = c.walk;
  c.events += at - q.start - q.long_lengths;
  w.cur_length = q.length;
  w.brace_length = q.brace_length;
  w.tie = q.tie;
  if constexpr (MODE == QuickMode::write) {
    w.in_brace = q.in_brace;
    w.octave = q.octave;
    w.bar_pos = q.bar_pos;
    // The buffer is as the stretch found it: what the stretch wrote is made text only here.
    const auto written = static_cast<std::size_t>(q.out - buffer_quick_room(c.text).at);
    w.column += static_cast<std::int32_t>(written);
    buffer_commit(c.text, written);
  }
}

// Appends the note with its octave mark, its ending and the bar space, when all of it fits on the
// line and in the room at hand: the line test of the quick path, for the note as a whole.
inline bool put_note(QuickState& q, const NoteInfo& note, const LengthText& ending,
                     bool bar_space) {
  const std::int32_t step = octave_step(note, q.octave);
  if (!steps_quickly(step)) return false;
  const NoteLayout l = note_layout(step != 0, note, ending, bar_space);
  if (static_cast<std::int64_t>(l.size) > q.room) return false;
  store_note(q.out, l, octave_step_mark(step), note, ending);
  q.out += l.size;
  q.room -= static_cast<std::int64_t>(l.size);
  q.octave += step;
  return true;
}

// Inside a brace group, the companion and the note by name; a rest has no companion. Both are
// written, or neither.
inline bool put_in_brace(QuickState& q, std::uint8_t b) {
  const QuickState before = q;
  if ((b == REST_BYTE ||
       put_note(q, note_info(b - NOTE_BYTE_BIAS + q.brace_offset), NO_ENDING, false)) &&
      put_note(q, BYTE_NOTES[b - FIRST_NOTE], NO_ENDING, false)) {
    return true;
  }
  q = before;
  return false;
}

// A note, or the brace close, with the ending of `length` and the bar space.
inline bool put_ended(QuickState& q, const NoteInfo& note, std::int32_t length) {
  const std::int32_t pos = bar_position_after(q.bar_pos, length);
  if (!put_note(q, note, (*q.endings)[static_cast<std::size_t>(length)], pos == 0)) return false;
  q.bar_pos = pos;
  return true;
}

template <QuickMode MODE>
[[gnu::always_inline]] inline bool quick_note(QuickState& q, std::uint8_t b) {
  if constexpr (MODE == QuickMode::write) {
    return q.in_brace ? put_in_brace(q, b) : put_ended(q, BYTE_NOTES[b - FIRST_NOTE], q.length);
  }
  return MODE == QuickMode::pass;
}

// Inside a brace group a length is the group's as well.
inline void set_quick_length(QuickState& q, std::int32_t length) {
  q.length = length;
  if (q.in_brace) q.brace_length = length;
}

template <QuickMode MODE>
void set_quick_tie(QuickState& q, bool tie) {
  q.tie = tie;
  if constexpr (MODE == QuickMode::write) q.endings = &note_endings(q.ticks, tie);
}

// The brace group's open and close, which the mode that writes takes like notes. The close ends
// like a note of the group's length.
inline bool put_brace(QuickState& q, std::uint8_t b) {
  if (b == BRACE_OPEN) {
    if (q.room < 1) return false;
    *q.out++ = '{';
    --q.room;
    q.in_brace = true;
    return true;
  }
  if (b != BRACE_CLOSE || q.brace_length < 0 || q.brace_length > MAX_STREAM_LENGTH ||
      !put_ended(q, BRACE_CLOSE_NOTE, q.brace_length)) {
    return false;
  }
  q.in_brace = false;
  return true;
}

// Handles the event at `at` when it is a quick one, moving `at` past it; returns false, changing
// nothing, when it is not.
template <QuickMode MODE>
bool quick_event(QuickState& q, std::span<const std::uint8_t> image, std::uint32_t& at) {
  std::uint8_t b = 0;
  if (!byte_at(q.bytes, at, b)) return false;
  if (b >= FIRST_NOTE && b <= REST_BYTE) {
    if (!quick_note<MODE>(q, b)) return false;
  } else if (b == LONG_LENGTH) {
    std::uint8_t d = 0;
    if (!byte_at(image, at + 1, d)) return false;
    set_quick_length(q, long_length(d));
    at += 1;
    ++q.long_lengths;
  } else if (b != TERMINATOR && b < FIRST_NOTE) {
    set_quick_length(q, b);
  } else if (b == TIE_ON || b == TIE_OFF) {
    set_quick_tie<MODE>(q, b == TIE_ON);
  } else if (MODE != QuickMode::write || !put_brace(q, b)) {
    return false;
  }
  at += 1;
  return true;
}

// The quick events from `cursor` on, with the state loaded before and put back after them.
// The cursor is a reference, which the stores of the text might change as far as the compiler can
// tell: a copy of it stays in a register.
template <QuickMode MODE>
void walk_quick_events_as(Converter& c, std::span<const std::uint8_t> image,
                          std::uint32_t& cursor) {
  std::uint32_t at = cursor;
  QuickState q = quick_state<MODE>(c, image, at);
  while (quick_event<MODE>(q, image, at)) {
  }
  put_back<MODE>(c, q, at);
  cursor = at;
}

// The quick events ahead, in the mode the walk is in. Inlined into the walker's loop; each mode's
// stretch is a function of its own, whose few locals stay in registers. The byte ahead is looked
// at first: after a command, another is as likely as a note.
[[gnu::always_inline]] inline void walk_quick_events(Converter& c,
                                                     std::span<const std::uint8_t> image,
                                                     std::uint32_t& cursor) {
  std::uint8_t b = 0;
  if (!byte_at(image, cursor, b) || b == TERMINATOR || b > REST_BYTE) return;
  switch (quick_mode(c)) {
    case QuickMode::pass: walk_quick_events_as<QuickMode::pass>(c, image, cursor); return;
    case QuickMode::leave: walk_quick_events_as<QuickMode::leave>(c, image, cursor); return;
    case QuickMode::write: walk_quick_events_as<QuickMode::write>(c, image, cursor); return;
  }
}

}  // namespace tobrel
