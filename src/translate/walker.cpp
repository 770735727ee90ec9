// The walker: one event after another, each dispatched once. The notes, rests, lengths, ties,
// brace groups and commands of one operand byte that most of a stream is made of are taken at
// once, in their own branches, by the same cases that the full way runs; an event of another kind,
// or the one at the walk's bound, has its operands checked once against the image and takes the
// full way (translate/commands.h).
#include "translate/walker.h"

#include <algorithm>

#include "core/reader.h"
#include "mml/emitter.h"
#include "translate/commands.h"
#include "translate/event_bytes.h"

namespace tobrel {

using namespace std::string_view_literals;

namespace {

// Where the events taken at once stop for the record to check, from `at` on: the end of the
// image, the loop point when it lies ahead (its mark is due there), and no further than the events
// left below the limit, since each event takes a byte.
std::uint32_t bound_from(const Converter& c, std::uint32_t at) {
  std::uint64_t bound = std::min<std::uint64_t>(c.song.image.size(), at + (MAX_EVENTS - c.events));
  const auto loop_point = static_cast<std::uint32_t>(c.stream.loop_point);
  if (loop_point != 0 && loop_point >= at) bound = std::min<std::uint64_t>(bound, loop_point);
  return static_cast<std::uint32_t>(bound);
}

// What the record checks at the bound: the event limit, the loop point's mark (before the text of
// the event that begins there, never on an operand byte; offsets past 64 KiB are never marked) and
// the end of the image. Returns false when the walk ends.
[[gnu::noinline]] bool cross_bound(Converter& c, std::uint32_t at) {
  if (c.events >= MAX_EVENTS) {
    set_fault(c.fault, FAULT_EVENT_LIMIT, at);
    return false;
  }
  if (at == static_cast<std::uint32_t>(c.stream.loop_point) && c.stream.loop_point != 0) {
    emit_as(c, PieceKind::loop_point, static_cast<std::int32_t>(at), " L "sv);
    c.stream.loop_point = 0;
  }
  if (at >= c.song.image.size()) {
    set_fault(c.fault, FAULT_END_OF_FILE, at);
    return false;
  }
  return true;
}

// Where the walk goes on after an event the full way: nowhere, the walk ends.
constexpr std::uint32_t WALK_ENDS = UINT32_MAX;

// The event at `at` the full way: counted, its operands checked once against the image, and its
// case run; returns where the walk goes on.
[[gnu::noinline]] std::uint32_t full_way(Converter& c, std::uint32_t at) {
  const std::uint8_t b = c.song.image[at];
  const EventCase event = EVENT_CASES[b];
  ++c.events;
  c.stream.event_at = at;
  Bytes operands;
  if (!take_operands(c.song.image, c.fault, at, event.operand_size, operands)) return WALK_ENDS;
  std::uint32_t next = at + 1 + event.operand_size;
  if (!take_full_way(c, event.event, b, operands, next) || c.fault.what != nullptr) {
    return WALK_ENDS;
  }
  return next;
}

}  // namespace

// The events taken at once run up to the bound in the inner loop, and every event the full way
// leaves it. They are counted by the bytes passed, when the loop is left: an operand byte passed
// is taken off. The bytes taken at once are told apart by the class tests of the table, in the
// order of how often songs have them: branches that the processor predicts from the events
// before, where one jump through a table of cases would be mispredicted at most events.
void walk_stream(Converter& c, std::uint32_t start) {
  const std::uint8_t* const image = c.song.image.data();
  std::uint32_t next = start;
  while (next != WALK_ENDS) {
    const std::uint8_t* at = image + next;
    const std::uint8_t* const bound = image + bound_from(c, next);
    const std::uint8_t* counted = at;  // the events before it are counted in the record
    bool goes_on = true;
    while (at < bound) {
      // The cases that may tell pieces take the event's place, whose offset they work out only
      // where they tell them.
      const std::uint8_t* const event = at;
      const std::uint8_t b = *at;
      if (is_note_byte(b)) {
        goes_on = note_case(c, b, event);
      } else if (is_length_byte(b)) {
        length_case(c.stream.state, b);
      } else if (b == TIE_ON || b == TIE_OFF) {
        tie_case(c.stream.state, b);
      } else if (b == REST_BYTE) {
        goes_on = rest_case(c, event);
      } else if (b == BRACE_OPEN) {
        goes_on = brace_open_case(c, b, event);
      } else if (b == BRACE_CLOSE) {
        goes_on = brace_close_case(c, event);
      } else if (b == LONG_LENGTH && at + 1 < bound) {
        // An operand at the bound is the record's to check.
        length_case(c.stream.state, long_length(at[1]));
        ++at;
        ++counted;
      } else if (BYTE_VALUES[b] && at + 1 < bound) {
        goes_on = byte_value_case(c, b, at[1], event);
        ++at;
        ++counted;
      } else {
        break;
      }
      ++at;
      if (!goes_on) [[unlikely]] {
        // The text passed its limit: the writer recorded the fault, and the walker, which alone
        // knows the event it took at once, where it stands.
        c.fault.offset = offset_in(c.song, event);
        c.events += static_cast<std::uint64_t>(at - counted);
        return;
      }
    }
    c.events += static_cast<std::uint64_t>(at - counted);
    const auto offset = static_cast<std::uint32_t>(at - image);
    if (at >= bound && !cross_bound(c, offset)) return;
    next = full_way(c, offset);
  }
}

}  // namespace tobrel
