// Where the document goes: a function of the caller's that takes the text piece by piece and may
// ask to stop. Once it has asked, or the text has reached its cap, nothing more is handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace tobrel {

// Returns nonzero to stop the conversion.
using WriteFn = int (*)(void* context, const char* bytes, std::size_t size);

struct Output {
  WriteFn write = nullptr;
  void* context = nullptr;
  // The bytes that may still be handed over before the text passes the caller's cap.
  std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
  bool stopped = false;
  // The text reached the cap and was cut there; the write function had not asked to stop.
  bool capped = false;
};

// Recorded as the song's fault where a stream's text passes the cap, though it is none: the walk
// ends there, its text is handed over up to the cap, and the conversion ends. No fault that a
// walk on would have met can come before it. An array, so that it has one address in every file
// that compares with it.
inline constexpr char TEXT_PASSES_CAP[] = "the text passes the cap";

// A piece that would pass the cap is cut at it, handed over, and the output stops.
inline void write_out(Output& out, std::string_view bytes) {
  if (out.stopped || bytes.empty()) return;
  const bool cut = bytes.size() > out.room;
  if (cut) bytes = bytes.substr(0, static_cast<std::size_t>(out.room));
  out.room -= bytes.size();
  out.stopped = !bytes.empty() && out.write(out.context, bytes.data(), bytes.size()) != 0;
  if (cut && !out.stopped) {
    out.capped = true;
    out.stopped = true;
  }
}

}  // namespace tobrel
