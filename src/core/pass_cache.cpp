// Finding, remembering and forgetting passes, and hashing the state a pass starts from.
#include "core/pass_cache.h"

#include <cstring>
#include <utility>

namespace tobrel {

std::uint64_t pass_key_hash(const PassKey& k) {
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
  // The table takes the low bits: every bit of the key reaches them.
  return h ^ (h >> 32);
}

namespace {

PassSlot* slot_at(PassTable& table, std::size_t home, std::size_t probe) {
  return &table.slots[(home + probe) & (table.slots.size() - 1)];
}

// Puts the pass in the first free slot of its run, or in place of the run's cheapest pass.
void place(PassTable& table, const RememberedPass& pass) {
  const std::size_t home = pass_home(pass.start, table.slots.size());
  PassSlot* cheapest = slot_at(table, home, 0);
  for (std::size_t probe = 0; probe < PROBE_RUN; ++probe) {
    PassSlot* slot = slot_at(table, home, probe);
    if (!slot->used) {
      *slot = {pass, true};
      ++table.size;
      return;
    }
    if (slot->pass.result.events < cheapest->pass.result.events) cheapest = slot;
  }
  cheapest->pass = pass;
}

void grow(PassTable& table) {
  const std::vector<PassSlot> previous = std::move(table.slots);
  table.slots.assign(previous.empty() ? FIRST_TABLE_SLOTS : 2 * previous.size(), {{}, false});
  table.size = 0;
  for (const PassSlot& slot : previous) {
    if (slot.used) place(table, slot.pass);
  }
}

}  // namespace

const PassResult* pass_cache_find(const PassCache& cache, const PassKey& start) {
  for (const RememberedPass& pass : cache.few) {
    if (pass.start == start) return &pass.result;
  }
  const PassTable& table = cache.many;
  if (table.size == 0) return nullptr;
  const std::size_t mask = table.slots.size() - 1;
  const std::size_t home = pass_home(start, table.slots.size());
  for (std::size_t probe = 0; probe < PROBE_RUN; ++probe) {
    const PassSlot& slot = table.slots[(home + probe) & mask];
    if (!slot.used) return nullptr;
    if (slot.pass.start == start) return &slot.pass.result;
  }
  return nullptr;
}

void pass_cache_add(PassCache& cache, const PassKey& start, const PassResult& result) {
  if (cache.few.size() < FEW_PASSES) {
    cache.few.push_back({start, result});
    return;
  }
  PassTable& table = cache.many;
  if (2 * (table.size + 1) > table.slots.size() && table.slots.size() < MAX_TABLE_SLOTS) {
    grow(table);
  }
  place(table, {start, result});
}

void pass_cache_clear(PassCache& cache) {
  // A small table is kept for the next walk, which would otherwise allocate it again. A large one
  // is not: clearing it would cost every later walk as much, after one stream that filled it.
  cache.few.clear();
  PassTable& table = cache.many;
  if (table.slots.size() <= FIRST_TABLE_SLOTS) {
    if (table.size != 0) {
      for (PassSlot& slot : table.slots) slot.used = false;
    }
  } else {
    table.slots = {};
  }
  table.size = 0;
}

}  // namespace tobrel
