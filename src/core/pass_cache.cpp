// Hashing the state a pass starts from, and emptying the cache.
#include "core/pass_cache.h"

namespace tobrel {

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

}  // namespace tobrel
