// The guess of a part's loop point, so that a part that loops is walked once for its text instead
// of first for its loop point and then for its text. What the parts written so far tell of the
// next one's loop point, where the bytes before the next part do not: songs tend to loop in all
// their parts or in none, so the part written last tells whether the next is likely to have one;
// songs are made to be played on and on, so the first part is expected to loop. Parts often open
// alike: when the last two looped at the same distance from their starts, the next is likely to
// loop at that distance from its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tobrel {

struct LoopGuess {
  bool expect_loop = true;
  std::optional<std::int32_t> loop_distance;  // of the part written last, when it looped
  bool distance_repeats = false;              // the part before it looped at the same distance
};

// Marks "learn the loop point first", where no loop point is guessed.
inline constexpr std::int32_t LEARN_FIRST = -1;

// The loop point part `index`, starting at `start`, is walked with at once (0 for none), or
// LEARN_FIRST.
std::int32_t guess_loop_point(const LoopGuess& guess, std::span<const std::uint8_t> image,
                              const std::vector<std::uint16_t>& part_starts, int index,
                              std::uint16_t start);

// What the part at `start` turned out to loop to (0 for none), for the parts after it.
void remember_loop_point(LoopGuess& guess, std::uint16_t start, std::int32_t loop_point);

}  // namespace tobrel
