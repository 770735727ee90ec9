// The data of the cache of repeated passes: what a pass starts from and what it left behind. A
// called stream passed through again from the same state writes the same text and ends in the
// same state as before, so a repeated pass is a copy of text already in the buffer instead of a
// new walk (translate/pass_replay.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/loop_frame.h"
#include "core/walk_state.h"

namespace tobrel {

// What a pass starts from: the stream it runs, the frames open (which bound the calls and loops
// that the pass may open in turn), and the walk state.
struct PassKey {
  std::uint32_t target;
  std::int32_t stack_depth;
  WalkState state;
  bool operator==(const PassKey&) const = default;
};

// The hash reads the key's bytes, so it covers every field of the walk state.
static_assert(std::has_unique_object_representations_v<PassKey>,
              "the fields of PassKey must leave no padding");

struct PassKeyHash {
  std::size_t operator()(const PassKey& k) const;
};

struct PassResult {
  WalkState end;           // the state at the pass's closing terminator
  std::uint32_t end_at;    // the offset of that terminator
  std::size_t text_start;  // where the pass's text stands in the buffer
  std::size_t text_size;
  std::uint64_t events;  // events of the pass, the closing terminator not counted
};

struct OpenPass {
  PassKey start;
  std::size_t text_start;
  std::uint64_t events;
  // Whether the cache holds a pass from the same start: one replayed, or one that could not be
  // because the text or the events would pass their limits. Either way it is not added again.
  bool known;
};

struct RememberedPass {
  PassKey start;
  PassResult result;
};

// Most walks remember a few passes only: for them a short list searched in order costs less than
// hashing each key and allocating a node for each pass. The passes after the first FEW_PASSES go
// into the table.
inline constexpr std::size_t FEW_PASSES = 8;

// The guard of the cache: a lookup costs about as much as walking LOOKUP_COST events, and a
// replay saves the walk of the pass's events. A stream starts with the credit of
// MAX_PASSES_UNREPLAYED lookups; replays add what they save, up to MAX_CREDIT, so that the credit
// tells of recent passes only. When it is spent, as in a stream whose passes start from states that
// do not come again (the ever longer line of a pattern, which is never wrapped), the next passes
// are walked without the cache, a pause that doubles each time up to MAX_PAUSE; then PROBE_CREDIT
// tries the cache again. So the cache never costs much more than the walk, and a stream whose
// passes come again later still finds them replayed.
inline constexpr std::int64_t LOOKUP_COST = 8;
inline constexpr std::size_t MAX_PASSES_UNREPLAYED = std::size_t{1} << 12;
inline constexpr std::int64_t FIRST_CREDIT = std::int64_t{MAX_PASSES_UNREPLAYED} * LOOKUP_COST;
inline constexpr std::int64_t MAX_CREDIT = 4 * FIRST_CREDIT;
inline constexpr std::int64_t PROBE_CREDIT = 256 * LOOKUP_COST;
inline constexpr std::uint64_t FIRST_PAUSE = std::uint64_t{1} << 14;
inline constexpr std::uint64_t MAX_PAUSE = std::uint64_t{1} << 20;

struct PassCache {
  std::vector<RememberedPass> few;
  std::unordered_map<PassKey, PassResult, PassKeyHash> many;
  std::array<OpenPass, MAX_FRAMES> open{};  // the pass running in each frame of the stack
  // The cache's worth on recent passes, in events: what its replays saved the walk, less what its
  // lookups cost.
  std::int64_t credit = FIRST_CREDIT;
  std::uint64_t paused = 0;                // passes still to walk without the cache
  std::uint64_t next_pause = FIRST_PAUSE;  // the length of the next pause
};

inline std::size_t pass_cache_size(const PassCache& cache) {
  return cache.few.size() + cache.many.size();
}

// The pass remembered from `start`, or null.
const PassResult* pass_cache_find(const PassCache& cache, const PassKey& start);
// Remembers a pass from a start the cache does not hold yet.
void pass_cache_add(PassCache& cache, const PassKey& start, const PassResult& result);
void pass_cache_clear(PassCache& cache);

}  // namespace tobrel
