// Hashing the state a pass starts from, and emptying the cache.
#include "core/pass_cache.h"

#include <cstring>

namespace tobrel {

std::size_t PassKeyHash::operator()(const PassKey& k) const {
  constexpr std::size_t WORDS = sizeof(PassKey) / sizeof(std::uint32_t);
  static_assert(WORDS * sizeof(std::uint32_t) == sizeof(PassKey), "the key is whole words");
  std::array<std::uint32_t, WORDS> words;
  std::memcpy(words.data(), &k, sizeof k);
  // 2^64 divided by the golden ratio: odd, with its bits spread evenly.
  constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ULL;
  std::uint64_t h = 0;
  for (const std::uint32_t w : words) {
    h = (h ^ w) * MULTIPLIER;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

void pass_cache_clear(PassCache& cache) {
  // A few buckets are kept for the next walk, which would otherwise allocate them again. Many
  // are not: clear() zeroes all of them, and after one stream that filled the cache every later
  // walk would pay for them.
  constexpr std::size_t KEPT_BUCKETS = 64;
  cache.replayed_any = false;
  if (cache.done.bucket_count() <= KEPT_BUCKETS) {
    cache.done.clear();
  } else {
    cache.done = decltype(cache.done)();
  }
}

}  // namespace tobrel
