// Remembering and replaying passes of called streams.
#include "translate/pass_replay.h"

#include <algorithm>

#include "translate/walker.h"

namespace tobrel {

namespace {

// Enough for every song of sense; past it new passes are simply walked again.
constexpr std::size_t MAX_REMEMBERED_PASSES = std::size_t{1} << 15;

// A pattern's line is never wrapped: there the column changes nothing in the text, and only moves
// on by the bytes written. A pass of a pattern is looked up without it, wherever on the line the
// pass starts, and its replay moves the column on by the text it copies.
bool column_is_unread(const StreamWalk& stream) {
  return stream.part_index == PATTERN_SECTION;
}

PassKey pass_key(const StreamWalk& stream, std::uint32_t target) {
  PassKey key{target, stream.stack_depth, stream.state};
  if (column_is_unread(stream)) key.state.column = 0;
  return key;
}

// Whether the pass now beginning is looked up: not while the cache pauses, and not once its
// credit is spent, which starts the next pause.
bool look_up(PassCache& cache) {
  if (cache.paused > 0) {
    --cache.paused;
    return false;
  }
  cache.credit -= LOOKUP_COST;
  if (cache.credit >= 0) return true;
  cache.paused = cache.next_pause;
  cache.next_pause = std::min(2 * cache.next_pause, MAX_PAUSE);
  cache.credit = PROBE_CREDIT;
  return false;
}

}  // namespace

void begin_pass(Converter& c, std::uint32_t& cursor) {
  if (!c.shortcuts.replay_passes) return;
  OpenPass& open = c.stream.passes.open[static_cast<std::size_t>(c.stream.stack_depth - 1)];
  if (!look_up(c.stream.passes)) {
    // Not remembered at its end either: the cache did not see where it began.
    open.known = true;
    return;
  }
  open = OpenPass{pass_key(c.stream, cursor), buffer_size(c.stream.text), c.events, false};
  const PassResult* found = pass_cache_find(c.stream.passes, open.start);
  if (found == nullptr) return;
  open.known = true;
  const PassResult& pass = *found;
  if (c.events + pass.events > MAX_EVENTS) return;
  if (buffer_size(c.stream.text) + pass.text_size > MAX_STREAM_TEXT) return;
  if (!buffer_append_copy(c.stream.text, pass.text_start, pass.text_size)) return;
  const std::int32_t column = c.stream.state.column;
  c.stream.state = pass.end;
  if (column_is_unread(c.stream))
    c.stream.state.column = column + static_cast<std::int32_t>(pass.text_size);
  c.events += pass.events;
  cursor = pass.end_at;
  // The events of the pass and its closing terminator are not walked.
  const auto saved = static_cast<std::int64_t>(pass.events + 1);
  c.stream.passes.credit = std::min(c.stream.passes.credit + saved, MAX_CREDIT);
}

void end_pass(Converter& c, std::uint32_t at) {
  if (!c.shortcuts.replay_passes) return;
  const OpenPass& open = c.stream.passes.open[static_cast<std::size_t>(c.stream.stack_depth - 1)];
  if (open.known || pass_cache_size(c.stream.passes) >= MAX_REMEMBERED_PASSES) return;
  pass_cache_add(
      c.stream.passes, open.start,
      PassResult{c.stream.state, at, open.text_start, buffer_size(c.stream.text) - open.text_start,
                 c.events - open.events - 1});
}

}  // namespace tobrel
