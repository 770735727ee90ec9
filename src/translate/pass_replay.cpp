// Remembering and replaying passes of called streams.
#include "translate/pass_replay.h"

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
