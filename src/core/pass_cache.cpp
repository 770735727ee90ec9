// Finding, remembering and forgetting passes, and hashing the state a pass starts from.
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

const PassResult* pass_cache_find(const PassCache& cache, const PassKey& start) {
  for (const RememberedPass& pass : cache.few) {
    if (pass.start == start) return &pass.result;
  }
  if (cache.many.empty()) return nullptr;
  const auto found = cache.many.find(start);
  return found == cache.many.end() ? nullptr : &found->second;
}

void pass_cache_add(PassCache& cache, const PassKey& start, const PassResult& result) {
  if (cache.few.size() < FEW_PASSES) {
    cache.few.push_back({start, result});
  } else {
    cache.many.emplace(start, result);
  }
}

void pass_cache_clear(PassCache& cache) {
  // A few buckets are kept for the next walk, which would otherwise allocate them again. Many
  // are not: clear() zeroes all of them, and after one stream that filled the cache every later
  // walk would pay for them.
  constexpr std::size_t KEPT_BUCKETS = 64;
  cache.few.clear();
  if (cache.many.bucket_count() <= KEPT_BUCKETS) {
    cache.many.clear();
  } else {
    cache.many = decltype(cache.many)();
  }
}

}  // namespace tobrel
