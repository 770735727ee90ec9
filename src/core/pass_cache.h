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

struct PassCache {
  std::vector<RememberedPass> few;
  std::unordered_map<PassKey, PassResult, PassKeyHash> many;
  std::array<OpenPass, MAX_FRAMES> open{};  // the pass running in each frame of the stack
  bool replayed_any = false;                // whether the stream has replayed a pass yet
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
