// Remembering and replaying passes of called streams.
#include "translate/pass_cache.h"

#include "driver/converter.h"
#include "translate/walker.h"

namespace tobrel {

namespace {

// Enough for every song of sense; past it new passes are simply walked again.
constexpr std::size_t MAX_REMEMBERED_PASSES = std::size_t{1} << 15;

PassKey capture(const Converter& c, std::uint32_t target) {
  return PassKey{target,    c.stack_depth, c.cur_length,   c.call_mode,    c.tie,
                 c.octave,  c.in_brace,    c.brace_offset, c.brace_length, c.loop_point,
                 c.bar_pos, c.column,      c.force_break};
}

void restore(Converter& c, const PassKey& k) {
  c.cur_length = k.cur_length;
  c.call_mode = k.call_mode;
  c.tie = k.tie;
  c.octave = k.octave;
  c.in_brace = k.in_brace;
  c.brace_offset = k.brace_offset;
  c.brace_length = k.brace_length;
  c.loop_point = k.loop_point;
  c.bar_pos = k.bar_pos;
  c.column = k.column;
  c.force_break = k.force_break;
}

}  // namespace

std::size_t PassKeyHash::operator()(const PassKey& k) const {
  std::uint64_t h = k.target;
  for (const std::int32_t v :
       {k.stack_depth, k.cur_length, k.call_mode, k.tie, k.octave, k.in_brace, k.brace_offset,
        k.brace_length, k.loop_point, k.bar_pos, k.column, k.force_break}) {
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

void pass_cache_clear(PassCache& cache) {
  // A fresh map rather than clear(), which keeps the buckets and zeroes all of them on every
  // later clear: after one stream that filled the cache, every walk would pay for them.
  cache.done = decltype(cache.done)();
}

void begin_pass(Converter& c, std::uint32_t& cursor) {
  OpenPass& open = c.passes.open[static_cast<std::size_t>(c.stack_depth - 1)];
  open = OpenPass{capture(c, cursor), c.text.size, c.events, false};
  const auto found = c.passes.done.find(open.start);
  if (found == c.passes.done.end()) return;
  const PassResult& pass = found->second;
  if (c.events + pass.events > MAX_EVENTS) return;
  if (c.text.size + pass.text_size > MAX_STREAM_TEXT) return;
  if (!buffer_append_copy(c.text, pass.text_start, pass.text_size)) return;
  restore(c, pass.end);
  c.events += pass.events;
  cursor = pass.end_at;
  open.replayed = true;
}

void end_pass(Converter& c, std::uint32_t at) {
  const OpenPass& open = c.passes.open[static_cast<std::size_t>(c.stack_depth - 1)];
  if (open.replayed || c.passes.done.size() >= MAX_REMEMBERED_PASSES) return;
  c.passes.done.emplace(
      open.start, PassResult{capture(c, 0), at, open.text_start, c.text.size - open.text_start,
                             c.events - open.events - 1});
}

}  // namespace tobrel
