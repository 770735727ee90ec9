// The state of a stream's walk that the text depends on: what a pass of a called stream reads and
// writes, besides the image and the loop stack. The cache of repeated passes keys on it whole.
#pragma once

#include <cstdint>
#include <type_traits>

namespace tobrel {

// The bit of the call mode with which note bytes call patterns instead of playing notes.
inline constexpr std::uint8_t CALL_MODE_PATTERNS = 1;

// The default values are the state every stream starts from. Every field takes part in the
// comparison and in the cache's hash, which reads the bytes of the record: a field added here is
// in the key without further work, as long as it leaves no padding between the fields.
struct WalkState {
  std::int32_t cur_length = 4;  // ticks of the next note
  std::int32_t octave = -1;     // of the last note written, -1 before the first
  std::int32_t brace_offset = 0;
  std::int32_t brace_length = 0;  // the last length set inside a brace group
  std::int32_t loop_point = 0;    // offset still to be marked, 0 for none
  std::int32_t bar_pos = 0;       // ticks since the last bar line
  std::int32_t column = 0;        // of the line being written
  std::uint8_t call_mode = 0;
  bool tie = false;
  bool in_brace = false;
  bool force_break = false;  // the next piece starts a new line
  bool operator==(const WalkState&) const = default;
};

static_assert(std::has_unique_object_representations_v<WalkState>,
              "the fields of WalkState must leave no padding: the cache hashes its bytes");

}  // namespace tobrel
