// Remembering and replaying passes of called streams.
#include "translate/pass_replay.h"

#include <algorithm>
#include <cassert>

namespace tobrel {

namespace {

// A pattern's line is never wrapped: there the column changes nothing in the text, and only moves
// on by the bytes written. A pass of a pattern is looked up without it, wherever on the line the
// pass starts, and its replay moves the column on by the text it copies.
bool column_is_unread(const StreamWalk& stream) {
  return stream.part_index == PATTERN_SECTION;
}

// Whether the pass now beginning is looked up: only when the credit, with its share of the
// events handled since it last had it, pays for a lookup that misses. Until the events handled
// can pay for one, a pass is turned away at the first test. The song's count of events goes back
// when a part is walked again; the walk that follows earns anew, as it costs anew.
bool look_up(PassCache& cache, std::uint64_t events) {
  if (events >= cache.events_shared && events < cache.next_lookup) return false;
  if (events < cache.events_shared) cache.events_shared = events;
  const std::uint64_t shares = (events - cache.events_shared) / EARNING_SHARE;
  cache.events_shared += shares * EARNING_SHARE;
  cache.credit = std::min(cache.credit + static_cast<std::int64_t>(shares), MAX_CREDIT);
  const std::int64_t missing = LOOKUP_COST + ADD_COST - cache.credit;
  if (missing > 0) {
    cache.next_lookup = cache.events_shared + static_cast<std::uint64_t>(missing) * EARNING_SHARE;
    return false;
  }
  cache.credit -= LOOKUP_COST;
  return true;
}

// Whether a replay of the pass would likely save more than its lookup costs: a call's passes are
// mostly alike, so the pass before tells. The first pass of a call is looked up.
bool worth_looking_up(const OpenPass& open) {
  return open.events_before == NO_PASS_BEFORE ||
         open.events_before + 1 >= static_cast<std::uint64_t>(LOOKUP_COST);
}

}  // namespace

PassKey pass_key(const StreamWalk& stream, std::uint32_t target) {
  PassKey key{};
  std::uint32_t* at = key.words.data();
  *at++ = target;
  *at++ = static_cast<std::uint32_t>(stream.stack_depth);
  put_words(stream.state, at);
  put_words(column_is_unread(stream) ? LineState{} : stream.line, at);
  *at++ = static_cast<std::uint32_t>(stream.loop_point);
  assert(at == key.words.data() + key.words.size());
  return key;
}

void begin_pass(Converter& c, std::uint32_t& cursor) {
  if (!c.shortcuts.replay_passes) return;
  OpenPass& open = c.stream.passes.open[static_cast<std::size_t>(c.stream.stack_depth - 1)];
  open.events = c.events;
  if (!worth_looking_up(open) || !look_up(c.stream.passes, c.events)) {
    // Not remembered at its end either: the cache did not see where it began.
    open.known = true;
    return;
  }
  open.start = pass_key(c.stream, cursor);
  open.text_start = buffer_size(c.stream.text);
  open.known = false;
  const PassResult* found = pass_cache_find(c.stream.passes, open.start);
  if (found == nullptr) return;
  open.known = true;
  const PassResult& pass = *found;
  if (c.events + pass.events > MAX_EVENTS) return;
  if (buffer_size(c.stream.text) + pass.text_size > MAX_STREAM_TEXT) return;
  const std::size_t copy_at = buffer_size(c.stream.text);
  if (!buffer_append_copy(c.stream.text, pass.text_start, pass.text_size)) return;
  // The pieces of the copy are those of the text copied, as the walk would tell them again.
  if (c.stream.pieces != nullptr) {
    PieceLog& log = *c.stream.pieces;
    piece_copy(log, log.base + pass.text_start, pass.text_size, log.base + copy_at);
  }
  const std::int64_t room = c.stream.line.room;
  c.stream.state = pass.end;
  c.stream.line = pass.end_line;
  c.stream.loop_point = pass.end_loop_point;
  if (column_is_unread(c.stream)) {
    c.stream.line.room = room - static_cast<std::int64_t>(pass.text_size);
  }
  c.events += pass.events;
  cursor = pass.end_at;
  // The events of the pass and its closing terminator are not walked.
  const auto saved = static_cast<std::int64_t>(pass.events + 1);
  c.stream.passes.credit = std::min(c.stream.passes.credit + saved, MAX_CREDIT);
}

void end_pass(Converter& c, std::uint32_t at) {
  if (!c.shortcuts.replay_passes) return;
  const auto depth = static_cast<std::size_t>(c.stream.stack_depth - 1);
  OpenPass& open = c.stream.passes.open[depth];
  const std::uint64_t events = c.events - open.events - 1;
  // After the call's last pass, the next pass in this frame is the first of another call.
  open.events_before = c.stream.loop_stack[depth].count == 1 ? NO_PASS_BEFORE : events;
  if (open.known || pass_cache_size(c.stream.passes) >= MAX_REMEMBERED_PASSES) return;
  c.stream.passes.credit -= ADD_COST;
  pass_cache_add(c.stream.passes, open.start,
                 PassResult{c.stream.state, c.stream.line, c.stream.loop_point, at, open.text_start,
                            buffer_size(c.stream.text) - open.text_start, events});
}

}  // namespace tobrel
