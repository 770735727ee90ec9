// The data of the cache of repeated passes: what a pass starts from and what it left behind. A
// called stream passed through again from the same state writes the same text and ends in the
// same state as before, so a repeated pass is a copy of text already in the buffer instead of a
// new walk (translate/pass_replay.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "core/loop_frame.h"

namespace tobrel {

// Everything a pass reads or writes, besides the image and the frame it runs in.
struct PassKey {
  std::uint32_t target;
  std::int32_t stack_depth;
  std::int32_t cur_length;
  std::int32_t call_mode;
  std::int32_t tie;
  std::int32_t octave;
  std::int32_t in_brace;
  std::int32_t brace_offset;
  std::int32_t brace_length;
  std::int32_t loop_point;
  std::int32_t bar_pos;
  std::int32_t column;
  std::int32_t force_break;
  bool operator==(const PassKey&) const = default;
};

struct PassKeyHash {
  std::size_t operator()(const PassKey& k) const;
};

struct PassResult {
  PassKey end;             // the state at the pass's closing terminator
  std::uint32_t end_at;    // the offset of that terminator
  std::size_t text_start;  // where the pass's text stands in the buffer
  std::size_t text_size;
  std::uint64_t events;  // events of the pass, the closing terminator not counted
};

struct OpenPass {
  PassKey start;
  std::size_t text_start;
  std::uint64_t events;
  bool replayed;
};

struct PassCache {
  std::unordered_map<PassKey, PassResult, PassKeyHash> done;
  std::array<OpenPass, MAX_FRAMES> open{};  // the pass running in each frame of the stack
};

void pass_cache_clear(PassCache& cache);

}  // namespace tobrel
