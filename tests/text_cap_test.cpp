// The cap on the text, options.max_text: the text handed over is exactly its first max_text bytes,
// however the pieces fall, then the conversion ends with its own status; a text of exactly the
// cap is whole. The write function's own stop and a fault of the song past the cap.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "api_calls.h"
#include "bench_songs.h"
#include "demo_song.h"
#include "failing_allocator.h"
#include "fuzz_input.h"
#include "nested_calls.h"
#include "run_program.h"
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

// Once the text passes the cap the conversion ends, in the stream that passed it too: a fault
// further on is never reached, and the text is the first max_text bytes of what that stream wrote
// up to there. A fault met while the text has not passed the cap is the song's, and its stream
// hands over nothing. Part B of the first song faults after "B T2", that of the second after 200
// notes; part A of the third would pass 256 MiB of text.
TEST(TextCap, TheCapEndsTheConversionBeforeAFaultFurtherOn) {
  Song notes;
  notes.header({"A", "B"}).label("A").bytes({op::TEMPO, 1, 0}).label("B").bytes({24});
  for (int k = 0; k < 200; ++k) notes.bytes({note(60)});
  const std::vector<std::uint8_t> faulty = notes.call("B", 0).bytes({0}).build();
  // Part B's text as it would be without its fault, and part A's of the endless song, which
  // shorter nests of the same calls begin alike.
  Song whole_b;
  whole_b.header({"A", "B"}).label("A").bytes({op::TEMPO, 1, 0}).label("B").bytes({24});
  for (int k = 0; k < 200; ++k) whole_b.bytes({note(60)});
  const std::string with_b = to_memory(whole_b.bytes({0}).build()).text;
  const std::string endless_start = to_memory(nested_calls(2, {note(60)}).build()).text;
  const std::string before = "A T1\n\n";
  const char* const malformed = "unexpected end of file in part B (index 1) at offset 16";
  const char* const call_of_none = "call with a count of 0 in part B (index 1) at offset 215";
  const struct {
    const char* name;
    std::vector<std::uint8_t> song;
    std::uint64_t cap;
    tobrel_status status;
    std::string text;
    const char* message;
  } cases[] = {
      {"malformed", malformed_song(), 3, TOBREL_TEXT_LIMIT, "A T", ""},
      {"malformed", malformed_song(), 6, TOBREL_TEXT_LIMIT, before, ""},
      {"malformed", malformed_song(), 7, TOBREL_TEXT_LIMIT, before + "B", ""},
      {"malformed", malformed_song(), 9, TOBREL_TEXT_LIMIT, before + "B T", ""},
      {"malformed", malformed_song(), 10, TOBREL_MALFORMED, before, malformed},
      {"malformed", malformed_song(), 11, TOBREL_MALFORMED, before, malformed},
      {"faulty", faulty, 3, TOBREL_TEXT_LIMIT, "A T", ""},
      {"faulty", faulty, 7, TOBREL_TEXT_LIMIT, before + "B", ""},
      {"faulty", faulty, 56, TOBREL_TEXT_LIMIT, with_b.substr(0, 56), ""},
      {"faulty", faulty, with_b.size() - 3, TOBREL_TEXT_LIMIT, with_b.substr(0, with_b.size() - 3),
       ""},
      {"faulty", faulty, with_b.size() - 2, TOBREL_MALFORMED, before, call_of_none},
      {"endless", nested_calls(9, {note(60)}).build(), 100, TOBREL_TEXT_LIMIT,
       endless_start.substr(0, 100), ""},
  };
  for (const auto& k : cases) {
    const tobrel_options options = api_options(78, false, k.cap);
    const Whole whole = to_memory(k.song, &options);
    EXPECT_EQ(whole.status, k.status) << k.name << " " << k.cap;
    EXPECT_EQ(whole.text, k.text) << k.name << " " << k.cap;
    EXPECT_STREQ(whole.fault.message, k.message) << k.name << " " << k.cap;
  }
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

struct Cost {
  tobrel_status status;
  double seconds;
  long grown_kib;  // how much the peak resident memory grew during the conversion
};

// Converts in a child process, so that the memory measured is the conversion's own.
Cost cost_of(const std::vector<std::uint8_t>& song, const tobrel_options& options) {
  int ends[2];
  if (pipe(ends) != 0) return {TOBREL_BAD_ARGUMENT, 0, 0};
  const pid_t pid = fork();
  if (pid == 0) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const tobrel_status status = tobrel_convert(
        song.data(), song.size(), &options, [](void*, const char*, std::size_t) { return 0; },
        nullptr, nullptr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const Cost cost{status, took.count(), after.ru_maxrss - before.ru_maxrss};
    _exit(write(ends[1], &cost, sizeof cost) == sizeof cost ? 0 : 1);
  }
  close(ends[1]);
  Cost cost{TOBREL_BAD_ARGUMENT, 0, 0};
  if (read(ends[0], &cost, sizeof cost) != sizeof cost) ADD_FAILURE() << "no cost measured";
  close(ends[0]);
  waitpid(pid, nullptr, 0);
  return cost;
}

#ifdef NDEBUG
constexpr bool OPTIMIZED = true;
#else
constexpr bool OPTIMIZED = false;  // timed only where assertions are off, as in releases
#endif

// A caller sets a cap to bound what a song from a stranger costs: with a cap of 100 bytes, the
// worst songs we know (bench/worst/, fuzzer inputs of one options byte and the song) and the
// benchmark songs each take at most 50 ms and 32 MiB, whatever they would cost uncapped.
TEST(TextCap, ASmallCapBoundsTheCostOfTheWorstSongs) {
  if (SANITIZED) GTEST_SKIP() << "not timed under the sanitizers";
  constexpr std::uint64_t CAP = 100;
  constexpr double MOST_SECONDS = 0.05;
  constexpr long MOST_KIB = 32 << 10;
  struct Named {
    std::string name;
    fuzzing::Options options;
    std::vector<std::uint8_t> song;
  };
  std::vector<Named> songs = {{"typical", {78, false}, typical_song()},
                              {"heavy", {78, false}, heavy_song()},
                              {"wide", {78, false}, wide_song()}};
  for (const auto& entry : std::filesystem::directory_iterator(TOBREL_SOURCE_DIR "/bench/worst")) {
    const std::vector<std::uint8_t> bytes = read_bytes(entry.path().string());
    ASSERT_FALSE(bytes.empty()) << entry.path();
    songs.push_back({entry.path().filename().string(),
                     fuzzing::decode_options(bytes.front()),
                     {bytes.begin() + 1, bytes.end()}});
  }
  for (const Named& k : songs) {
    const tobrel_options options = api_options(k.options.columns, k.options.ticks, CAP);
    const Cost cost = cost_of(k.song, options);
    EXPECT_NE(cost.status, TOBREL_BAD_ARGUMENT) << k.name;
    if (OPTIMIZED) {
      EXPECT_LE(cost.seconds, MOST_SECONDS) << k.name;
    }
    EXPECT_LE(cost.grown_kib, MOST_KIB) << k.name;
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
