// The data of the cache of repeated passes: what a pass starts from and what it left behind. A
// called stream passed through again from the same state writes the same text and ends in the
// same state as before, so a repeated pass is a copy of text already in the buffer instead of a
// new walk (translate/pass_replay.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/loop_frame.h"
#include "core/walk_state.h"

namespace tobrel {

// What a pass starts from, as words: the stream it runs, the frames open (which bound the calls and
// loops that the pass may open in turn), the walk state, the line state and the loop point, each
// field in words of its own (translate/pass_replay.cpp builds it from the lists of the fields).
inline constexpr std::size_t PASS_KEY_WORDS =
    2 + state_words<WalkState>() + state_words<LineState>() + 1;

struct PassKey {
  std::array<std::uint32_t, PASS_KEY_WORDS> words;
  bool operator==(const PassKey&) const = default;
};

// The hash reads the key's bytes, all of which are its words.
static_assert(std::has_unique_object_representations_v<PassKey>,
              "the fields of PassKey must leave no padding");

// The same on every platform, so that a song meets the same table natively and in wasm.
std::uint64_t pass_key_hash(const PassKey& k);

struct PassResult {
  // The state at the pass's closing terminator.
  WalkState end;
  LineState end_line;
  std::int32_t end_loop_point;
  std::uint32_t end_at;    // the offset of that terminator
  std::size_t text_start;  // where the pass's text stands in the buffer
  std::size_t text_size;
  std::uint64_t events;  // events of the pass, the closing terminator not counted
};

// The events of the pass before, where a pass is the first of its call.
inline constexpr std::uint64_t NO_PASS_BEFORE = UINT64_MAX;

struct OpenPass {
  PassKey start;
  std::size_t text_start;
  std::uint64_t events;  // the song's events when the pass began
  // Whether the cache holds a pass from the same start: one replayed, or one that could not be
  // because the text or the events would pass their limits; or whether it was not looked up.
  // Either way it is not added.
  bool known;
  // The events of the call's pass before this one, which tell what a replay of this one would
  // likely save.
  std::uint64_t events_before = NO_PASS_BEFORE;
};

struct RememberedPass {
  PassKey start;
  PassResult result;
};

// Enough for every song of sense; past it new passes are simply walked again.
inline constexpr std::size_t MAX_REMEMBERED_PASSES = std::size_t{1} << 15;

// Most walks remember a few passes only: for them a short list searched in order costs less than
// hashing each key. The passes after the first FEW_PASSES go into the table.
inline constexpr std::size_t FEW_PASSES = 8;

// The table of the passes after the first few: open addressing over a power of two of slots, in
// which a pass lies within PROBE_RUN slots of the slot its hash names, its home. A lookup reads
// those slots at most, and an insertion too: where all of them are taken, the pass replaces the
// one among them whose walk costs least, and the cache forgets that pass. So no song, however
// its keys fall, makes a lookup cost more than PROBE_RUN comparisons; keys that share a home only
// push each other out. The table doubles while it is half full, up to MAX_TABLE_SLOTS.
inline constexpr std::size_t PROBE_RUN = 8;
inline constexpr std::size_t FIRST_TABLE_SLOTS = 64;
inline constexpr std::size_t MAX_TABLE_SLOTS = 2 * MAX_REMEMBERED_PASSES;

struct PassSlot {
  RememberedPass pass;
  bool used;
};

struct PassTable {
  std::vector<PassSlot> slots;  // none, or a power of two of them
  std::size_t size = 0;         // slots used
};

// The slot at which a lookup of the key begins in a table of `slots` slots.
inline std::size_t pass_home(const PassKey& k, std::size_t slots) {
  return static_cast<std::size_t>(pass_key_hash(k) & (slots - 1));
}

// The guard of the cache, in the cost of walking one of the cheapest events: a lookup costs
// LOOKUP_COST, and remembering a pass ADD_COST more (its entry, allocated and later released); a
// replay saves the walk of the pass's events. The guard is the song's, not each stream's, so that
// many streams cannot each spend a credit of their own. The song starts with the credit of
// FIRST_PASSES passes looked up and remembered; every EARNING_SHARE events handled add one, and
// replays add what they save, up to MAX_CREDIT, so that the credit tells of recent passes only.
// A pass is looked up only while the credit pays for it: where passes start from states that do
// not come again (the ever longer line of a part whose lines are never wrapped), lookups become as
// rare as the events handled pay for. So the cache never costs more than the walk and a share of
// it beyond the first credit, and passes that come again later are still replayed. A pass is not
// looked up at all where the call's pass before it was too short for a replay to save what the
// lookup costs, so that the credit goes to the passes that can repay it.
inline constexpr std::int64_t LOOKUP_COST = 32;
inline constexpr std::int64_t ADD_COST = 96;
inline constexpr std::int64_t FIRST_PASSES = 64;
inline constexpr std::int64_t FIRST_CREDIT = FIRST_PASSES * (LOOKUP_COST + ADD_COST);
inline constexpr std::uint64_t EARNING_SHARE = 16;
inline constexpr std::int64_t MAX_CREDIT = std::int64_t{1} << 17;

struct PassCache {
  std::vector<RememberedPass> few;
  PassTable many;
  std::array<OpenPass, MAX_FRAMES> open{};  // the pass running in each frame of the stack
  // The cache's worth on the song's recent passes, in events: its share of the events handled
  // and what its replays saved the walk, less what its lookups and the passes it remembered cost.
  std::int64_t credit = FIRST_CREDIT;
  std::uint64_t events_shared = 0;  // the song's events of which the credit has had its share
  std::uint64_t next_lookup = 0;    // the song's events before which it cannot pay for a lookup
};

inline std::size_t pass_cache_size(const PassCache& cache) {
  return cache.few.size() + cache.many.size;
}

// The pass remembered from `start`, or null.
const PassResult* pass_cache_find(const PassCache& cache, const PassKey& start);
// Remembers a pass from a start the cache does not hold yet.
void pass_cache_add(PassCache& cache, const PassKey& start, const PassResult& result);
// Forgets the passes, and keeps the guard for the next stream.
void pass_cache_clear(PassCache& cache);

}  // namespace tobrel
