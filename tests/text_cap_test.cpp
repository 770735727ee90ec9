// The cap on the text, options.max_text: the text handed over is exactly its first max_text bytes,
// however the pieces fall, then the conversion ends with its own status; a text of exactly the
// cap is whole. The write function's own stop and a fault of the song past the cap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "api_calls.h"
#include "demo_song.h"
#include "failing_allocator.h"
#include "nested_calls.h"
#include "sanitized.h"
#include "tobrel/tobrel.h"

namespace tobrel {
namespace {

using namespace testing;

struct Capped {
  tobrel_status status;
  std::string text;
  std::size_t pieces;
};

Capped convert_capped(const std::vector<std::uint8_t>& song, std::uint64_t cap,
                      std::size_t stop_after = 0) {
  const tobrel_options options = api_options(78, false, cap);
  Pieces pieces;
  pieces.stop_after = stop_after;
  const tobrel_status status =
      tobrel_convert(song.data(), song.size(), &options, Pieces::take, &pieces, nullptr);
  return {status, pieces.text(), pieces.pieces.size()};
}

TEST(TextCap, EveryCapGivesExactlyThePrefix) {
  const std::vector<std::uint8_t> demo = demo_song();
  const Whole whole = to_memory(demo);
  ASSERT_EQ(whole.status, TOBREL_OK);
  const std::size_t size = whole.text.size();
  for (std::uint64_t cap = 1; cap <= size + 1; ++cap) {
    const tobrel_status want = cap < size ? TOBREL_TEXT_LIMIT : TOBREL_OK;
    const std::string prefix = whole.text.substr(0, cap);
    const Capped streamed = convert_capped(demo, cap);
    EXPECT_EQ(streamed.status, want) << cap;
    EXPECT_EQ(streamed.text, prefix) << cap;
    const tobrel_options options = api_options(78, false, cap);
    const Whole block = to_memory(demo, &options);
    EXPECT_EQ(block.status, want) << cap;
    EXPECT_EQ(block.text, prefix) << cap;
  }
}

// The piece that the cap cuts is the last one handed over. When the write function asks to stop
// at it or before, the stop is the write function's.
TEST(TextCap, TheWriteFunctionsStopComesFirst) {
  const std::vector<std::uint8_t> demo = demo_song();
  Pieces all;
  ASSERT_EQ(tobrel_convert(demo.data(), demo.size(), nullptr, Pieces::take, &all, nullptr),
            TOBREL_OK);
  // The cap falls one byte into a piece of more than one byte, after the first.
  std::size_t cut = 1;
  while (cut < all.pieces.size() && all.pieces[cut].size() < 2) ++cut;
  ASSERT_LT(cut, all.pieces.size());
  std::string before;
  for (std::size_t k = 0; k < cut; ++k) before += all.pieces[k];
  const std::size_t cap = before.size() + 1;
  const std::string prefix = all.text().substr(0, cap);
  const struct {
    std::size_t stop_after;
    tobrel_status status;
    std::size_t pieces;
  } cases[] = {{cut, TOBREL_STOPPED, cut},
               {cut + 1, TOBREL_STOPPED, cut + 1},
               {cut + 2, TOBREL_TEXT_LIMIT, cut + 1}};
  for (const auto& c : cases) {
    const Capped got = convert_capped(demo, cap, c.stop_after);
    EXPECT_EQ(got.status, c.status) << c.stop_after;
    EXPECT_EQ(got.pieces, c.pieces) << c.stop_after;
    EXPECT_EQ(got.text, c.pieces == cut ? before : prefix) << c.stop_after;
  }
}

// The song's fault lies past the cap: the conversion ends at the cap and never reaches it. A cap
// at the end of the text before the fault or past it leaves the song malformed.
TEST(TextCap, AFaultPastTheCapIsNotReached) {
  const std::vector<std::uint8_t> song = malformed_song();
  const std::string before = "A T1\n\n";
  const struct {
    std::uint64_t cap;
    tobrel_status status;
    const char* message;
  } cases[] = {
      {3, TOBREL_TEXT_LIMIT, ""},
      {before.size(), TOBREL_MALFORMED, "unexpected end of file in part B (index 1) at offset 16"},
      {before.size() + 1, TOBREL_MALFORMED,
       "unexpected end of file in part B (index 1) at offset 16"}};
  for (const auto& c : cases) {
    const tobrel_options options = api_options(78, false, c.cap);
    const Whole whole = to_memory(song, &options);
    EXPECT_EQ(whole.status, c.status) << c.cap;
    EXPECT_EQ(whole.text, before.substr(0, c.cap)) << c.cap;
    EXPECT_STREQ(whole.fault.message, c.message) << c.cap;
  }
}

// The text of part B runs far past every cap below before its fault: however much of it the cap
// lets through, it belongs to a stream at fault, and none of it is handed over.
TEST(TextCap, AStreamAtFaultPastTheCapHandsOverNothing) {
  Song song;
  song.header({"A", "B"}).label("A").bytes({op::TEMPO, 1, 0}).label("B").bytes({24});
  for (int k = 0; k < 200; ++k) song.bytes({note(60)});
  const std::vector<std::uint8_t> faulty = song.call("B", 0).bytes({0}).build();
  const std::string before = "A T1\n\n";
  for (const std::uint64_t cap :
       {std::uint64_t{3}, std::uint64_t{before.size() + 1}, std::uint64_t{before.size() + 50}}) {
    const tobrel_options options = api_options(78, false, cap);
    const Whole whole = to_memory(faulty, &options);
    EXPECT_EQ(whole.status, cap < before.size() ? TOBREL_TEXT_LIMIT : TOBREL_MALFORMED) << cap;
    EXPECT_EQ(whole.text, before.substr(0, cap)) << cap;
  }
  // A stream whose text passes 256 MiB is at fault, also when a cap cut it long before.
  const std::vector<std::uint8_t> endless = nested_calls(9, {note(60)}).build();
  const tobrel_options options = api_options(78, false, 100);
  const Whole whole = to_memory(endless, &options);
  EXPECT_EQ(whole.status, TOBREL_MALFORMED);
  EXPECT_EQ(whole.text, "");
  EXPECT_STREQ(whole.fault.message,
               "text of the stream longer than 256 MiB in part A (index 0) at offset 54");
}

// One pattern whose calls expand to hundreds of megabytes of envelopes, "E255,255,255,255" each:
// the pattern's passes start further along its line each time, which is never wrapped.
std::vector<std::uint8_t> fresh_envelopes_pattern() {
  Song song;
  song.header({"A"}, "patterns").label("A").bytes({0});
  song.label("top").call("middle", 255).bytes({0}).label("middle").call("envelopes", 255);
  song.bytes({0}).label("envelopes");
  for (int k = 0; k < 250; ++k) song.bytes({op::ENVELOPE, 255, 255, 255, 255});
  return song.bytes({0}).label("patterns").ref("top").build();
}

// Under a small cap a conversion holds little more than the cap, and ends soon after the cap is
// passed, in a pattern as in a part: here patterns of 260 MB and 127 MiB of text, and a part of
// 127 MiB.
TEST(TextCap, ASmallCapBoundsMemoryAndTime) {
  constexpr std::size_t CAP = 100;
  constexpr std::size_t MOST_ALLOCATED = std::size_t{1} << 20;
  Song part;
  part.header({"A"}).label("A");
  for (int call = 0; call < 64; ++call) part.call("envelopes", 255);
  part.bytes({0}).label("envelopes");
  for (int k = 0; k < 512; ++k) part.bytes({op::ENVELOPE, 255, 255, 255, 255});
  // The text begins with the line head and envelopes, four to a part's line of 78 columns.
  const auto envelopes = [](const char* head, const char* line_break) {
    std::string text = head;
    for (int k = 0; text.size() < CAP; ++k) {
      if (k % 4 == 0 && k > 0) text += line_break;
      text += "E255,255,255,255";
    }
    return text.substr(0, CAP);
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> song;
    std::string text;
  } songs[] = {{"fresh envelopes", fresh_envelopes_pattern(), envelopes("!!ag ", "")},
               {"large text", large_text_pattern(), envelopes("!!ag ", "")},
               {"part", part.bytes({0}).build(), envelopes("A ", "\nA ")}};
  for (const auto& k : songs) {
    const tobrel_options options = api_options(78, false, CAP);
    count_allocations(0);
    const auto start = std::chrono::steady_clock::now();
    const Whole whole = to_memory(k.song, &options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    stop_counting();
    EXPECT_EQ(whole.status, TOBREL_TEXT_LIMIT) << k.name;
    EXPECT_EQ(whole.text, k.text) << k.name;
    if (can_fail_allocations()) {
      EXPECT_LE(largest_allocation(), MOST_ALLOCATED) << k.name;
    }
    if (!SANITIZED) {
      EXPECT_LT(took.count(), 0.25) << k.name;
    }
  }
}

// Writes on until it holds `want` bytes, then asks to stop: the start of a text too long to hold.
struct Start {
  std::string text;
  std::size_t want;
  static int take(void* context, const char* bytes, std::size_t size) {
    Start& s = *static_cast<Start*>(context);
    s.text.append(bytes, std::min(size, s.want - s.text.size()));
    return s.text.size() == s.want ? 1 : 0;
  }
};

// Sixteen parts of a few bytes each stand for more than 16 million notes apiece: with a cap, the
// text in memory is the cap's size, cut where the whole text would have it.
TEST(TextCap, ASmallSongOfEndlessTextEndsAtTheCap) {
  Song song;
  song.header(std::vector<std::string>(16, "1"));
  for (int level = 1; level < 3; ++level) {
    song.label(std::to_string(level)).call(std::to_string(level + 1), 255).bytes({0});
  }
  const std::vector<std::uint8_t> endless =
      song.label("3").call("4", 255).bytes({0}).label("4").bytes({24, note(60), 0}).build();
  constexpr std::uint64_t CAP = std::uint64_t{1} << 20;
  Start start{"", CAP};
  ASSERT_EQ(tobrel_convert(endless.data(), endless.size(), nullptr, Start::take, &start, nullptr),
            TOBREL_STOPPED);
  const tobrel_options options = api_options(78, false, CAP);
  const Whole whole = to_memory(endless, &options);
  EXPECT_EQ(whole.status, TOBREL_TEXT_LIMIT);
  EXPECT_EQ(whole.text, start.text);
}

}  // namespace
}  // namespace tobrel
