// Guessing a part's loop point from the bytes before the next part and from the parts before.
#include "document/loop_guess.h"

#include "core/reader.h"
#include "translate/event_bytes.h"

namespace tobrel {

namespace {

// A part's stream usually ends where the next part's begins. When the end-with-loop command ends
// it there, its operand is the loop point to guess.
std::optional<std::int32_t> loop_point_at_end(std::span<const std::uint8_t> image,
                                              const std::vector<std::uint16_t>& part_starts,
                                              int index, std::uint16_t start) {
  for (auto k = static_cast<std::size_t>(index) + 1; k < part_starts.size(); ++k) {
    const std::uint32_t next = part_starts[k];
    if (next == 0) continue;
    if (next < start + 3u || next > image.size() || image[next - 3] != END_WITH_LOOP) {
      return std::nullopt;
    }
    return u16_of(image[next - 2], image[next - 1]);
  }
  return std::nullopt;
}

}  // namespace

std::int32_t guess_loop_point(const LoopGuess& guess, std::span<const std::uint8_t> image,
                              const std::vector<std::uint16_t>& part_starts, int index,
                              std::uint16_t start) {
  if (const std::optional<std::int32_t> at_end =
          loop_point_at_end(image, part_starts, index, start)) {
    return *at_end;
  }
  if (!guess.expect_loop) return 0;
  if (!guess.distance_repeats || !guess.loop_distance) return LEARN_FIRST;
  const std::int64_t at = std::int64_t{start} + *guess.loop_distance;
  return at > 0 && at <= UINT16_MAX ? static_cast<std::int32_t>(at) : LEARN_FIRST;
}

void remember_loop_point(LoopGuess& guess, std::uint16_t start, std::int32_t loop_point) {
  guess.expect_loop = loop_point != 0;
  std::optional<std::int32_t> distance;
  if (loop_point != 0) distance = loop_point - start;
  guess.distance_repeats = distance && distance == guess.loop_distance;
  guess.loop_distance = distance;
}

}  // namespace tobrel
