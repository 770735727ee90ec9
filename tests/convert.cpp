// In-process conversion with the output captured in memory, made as the library makes it and, for
// every song light enough, once more the plain way: every pass walked, every loop point learnt
// before the text is written.
#include "convert.h"

#include <gtest/gtest.h>

#include "core/converter.h"
#include "document/convert_song.h"
#include "seeds.h"

namespace tobrel::testing {

namespace {

// Walked pass by pass, a song of this many events takes a tenth of a second; the heavy songs of
// the limit tests handle up to 2^28, and are compared by the fuzz script instead.
constexpr std::uint64_t MAX_COMPARED_EVENTS = std::uint64_t{1} << 22;

int append(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

Conversion convert_one_way(const std::vector<std::uint8_t>& image, int columns, bool ticks,
                           bool shortcuts, std::uint64_t& events) {
  Conversion result{};
  Converter c = make_converter({columns, ticks}, image, {append, &result.out},
                               {.replay_passes = shortcuts, .guess_loop_points = shortcuts});
  result.status = convert_song(c) == Status::ok ? 0 : 2;
  if (c.fault.what != nullptr) result.fault = fault_line(c.fault);
  events = c.events;
  return result;
}

std::string describe(const Conversion& k) {
  return "status " + std::to_string(k.status) + ", fault \"" + k.fault + "\", text:\n" + k.out;
}

// Returns the conversion as the library makes it; `compared` tells whether it was compared.
Conversion convert_both_ways(const std::vector<std::uint8_t>& image, int columns, bool ticks,
                             bool& compared) {
  std::uint64_t events = 0;
  Conversion replayed = convert_one_way(image, columns, ticks, true, events);
  compared = events <= MAX_COMPARED_EVENTS;
  if (compared) {
    const Conversion walked = convert_one_way(image, columns, ticks, false, events);
    if (!(walked == replayed)) {
      ADD_FAILURE() << "the shortcuts change the conversion (-c" << columns << (ticks ? " -t" : "")
                    << ")\nas the library converts: " << describe(replayed)
                    << "\nthe plain way: " << describe(walked);
    }
  }
  return replayed;
}

}  // namespace

Conversion convert(const std::vector<std::uint8_t>& image, int columns, bool ticks) {
  record_seed(image, columns, ticks);
  bool compared = false;
  return convert_both_ways(image, columns, ticks, compared);
}

bool compare_both_ways(const std::vector<std::uint8_t>& image, int columns, bool ticks) {
  bool compared = false;
  convert_both_ways(image, columns, ticks, compared);
  return compared;
}

}  // namespace tobrel::testing
