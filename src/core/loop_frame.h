// A frame of the loop stack, pushed by a call or by a loop open.
#pragma once

#include <cstdint>

#include "core/fault_words.h"

namespace tobrel {

// The loop stack of the format holds 32 slots; a frame takes three, so no more than 10 fit.
inline constexpr int MAX_FRAMES = 10;

inline constexpr FaultWords STACK_FULL_WORDS =
    words_with_number("more than ", MAX_FRAMES, " calls and loops open");
inline constexpr const char* FAULT_STACK_FULL = STACK_FULL_WORDS.text;

enum class FrameKind : std::uint8_t { call, loop_open };

// Offsets are 16-bit offsets from the first byte of the image; only a call sets them, a loop open
// keeps its count for the close.
struct LoopFrame {
  std::int32_t count = 0;
  std::int32_t return_offset = 0;
  std::int32_t target = 0;
  FrameKind pushed_by = FrameKind::call;
};

}  // namespace tobrel
