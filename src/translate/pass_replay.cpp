// Remembering and replaying passes of called streams.
#include "translate/pass_replay.h"

#include "translate/walker.h"

namespace tobrel {

namespace {

// Enough for every song of sense; past it new passes are simply walked again.
constexpr std::size_t MAX_REMEMBERED_PASSES = std::size_t{1} << 15;

PassKey pass_key(const Converter& c, std::uint32_t target) {
  return PassKey{target, c.stack_depth, c.walk};
}

// Once out of use in a stream, the cache stays so until the stream ends: it neither replays nor
// remembers, so a pass whose start it skipped is never ended through it.
bool cache_in_use(const Converter& c) {
  return c.replay_passes &&
         (c.passes.replayed_any || pass_cache_size(c.passes) < MAX_PASSES_UNREPLAYED);
}

}  // namespace

void begin_pass(Converter& c, std::uint32_t& cursor) {
  if (!cache_in_use(c)) return;
  OpenPass& open = c.passes.open[static_cast<std::size_t>(c.stack_depth - 1)];
  open = OpenPass{pass_key(c, cursor), buffer_size(c.text), c.events, false};
  const PassResult* found = pass_cache_find(c.passes, open.start);
  if (found == nullptr) return;
  open.known = true;
  const PassResult& pass = *found;
  if (c.events + pass.events > MAX_EVENTS) return;
  if (buffer_size(c.text) + pass.text_size > MAX_STREAM_TEXT) return;
  if (!buffer_append_copy(c.text, pass.text_start, pass.text_size)) return;
  c.walk = pass.end;
  c.events += pass.events;
  cursor = pass.end_at;
  c.passes.replayed_any = true;
}

void end_pass(Converter& c, std::uint32_t at) {
  if (!cache_in_use(c)) return;
  const OpenPass& open = c.passes.open[static_cast<std::size_t>(c.stack_depth - 1)];
  if (open.known || pass_cache_size(c.passes) >= MAX_REMEMBERED_PASSES) return;
  pass_cache_add(c.passes, open.start,
                 PassResult{c.walk, at, open.text_start, buffer_size(c.text) - open.text_start,
                            c.events - open.events - 1});
}

}  // namespace tobrel
