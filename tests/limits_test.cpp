// Resource bounds: songs that are large, or that would expand without end, convert or fail within
// bounded time and memory; and files that open but cannot be read get the status of a read error.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "convert.h"
#include "nested_calls.h"
#include "run_program.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

// The text of one stream is held to 256 MiB, which is most of this.
constexpr long MAX_RSS_MIB = 640;

struct Measured {
  int status;
  double seconds;
  long rss_mib;  // the peak resident memory of the conversion's process
};

// Converts in a child process, so that the peak memory measured is the conversion's own.
Measured measure(const std::vector<std::uint8_t>& image) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(convert(image).status);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), elapsed.count(),
          usage.ru_maxrss / 1024};
}

// The text of a part's lines, each of which ends with a line feed, without their prefixes: the
// text as it was before it was wrapped.
std::string unwrapped(const std::string& lines, const std::string& prefix) {
  std::string text;
  std::size_t at = 0;
  while (at < lines.size()) {
    const std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "no line feed at the end";
      break;
    }
    const std::string line = lines.substr(at, end - at);
    EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    EXPECT_LT(line.size(), 78U) << line;
    text += line.substr(prefix.size());
    at = end + 1;
  }
  return text;
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// Part A from offset 100 runs past 64 KiB to a call whose return offset, taken modulo 65536, is
// offset 100 again: round and round with one frame at most, until the event limit ends it.
Song round_trip() {
  constexpr std::size_t START = 100;
  Song song;
  song.header({"A"}).label("empty").bytes({op::END});
  while (song.size() < START) song.bytes({op::LOOP_CLOSE});
  song.label("A");
  while (song.size() < 65536 + START - 4) song.bytes({24});
  return song.call("empty", 1);
}

TEST(Limits, EndlessWalksEndInBoundedTimeAndMemory) {
  // Bounds generous enough for a sanitizer build on a slow machine; an unbounded walk would take
  // years. Both walks of the round trip handle every one of the 2^28 events that the limit allows,
  // while repeated passes of the nested calls are copied.
  const struct {
    const char* name;
    Song song;
    double max_seconds;
  } cases[] = {
      // Ten frames, the most the stack holds, around a stream that writes nothing: the event
      // limit ends it. Around a note: the text limit ends it.
      {"ten nested calls of a length", nested_calls(10, {24}), 5},
      {"ten nested calls of a note", nested_calls(10, {note(60)}), 5},
      {"round trip", round_trip(), 40},
  };
  for (const auto& k : cases) {
    const Measured run = measure(k.song.build());
    EXPECT_EQ(run.status, 2) << k.name;
    EXPECT_LT(run.seconds, k.max_seconds) << k.name;
    EXPECT_LT(run.rss_mib, MAX_RSS_MIB) << k.name;
  }
}

// Found by the fuzzer: pattern lines that each expand to megabytes. Each stream kept within the
// limits of a walk, so the work grew with the number of streams: a pattern of 66 million events
// takes 3 s, and a table of 30,000 of them fits in 64 KiB. The event limit holds for the whole
// song; here each stream handles 16 x 255^3 = 265,302,000 events, and the second passes it.
TEST(Limits, StreamsShareOneEventLimit) {
  // A long length byte and the byte after it are one event, like a length byte alone.
  const auto song = [](bool parts, bool long_lengths = false) {
    Song s;
    if (parts) {
      s.header({"S0", "S0"});
    } else {
      s.header({}, "table");
    }
    s.label("S0").call("S1", 255).bytes({op::END});
    s.label("S1").call("S2", 255).bytes({op::END});
    s.label("S2").call("S3", 255).bytes({op::END});
    s.label("S3");
    for (int i = 0; i < 15; ++i) {
      if (long_lengths) {
        s.bytes({0x7F, 0x80});
      } else {
        s.bytes({24});
      }
    }
    s.bytes({op::END}).label("table").ref("S0").ref("S0");
    return s;
  };
  const struct {
    const char* name;
    Song song;
    const char* out;
    const char* fault;
  } cases[] = {
      {"two patterns", song(false), "!!ag \n",
       "the song passes 268435456 events in pattern bg (index 1) at offset 32"},
      {"two parts", song(true), "A \n\n",
       "the song passes 268435456 events in part B (index 1) at offset 35"},
      {"two parts, long lengths", song(true, true), "A \n\n",
       "the song passes 268435456 events in part B (index 1) at offset 44"},
  };
  for (const auto& k : cases) {
    const Conversion result = convert(k.song.build());
    EXPECT_EQ(result.status, 2) << k.name;
    EXPECT_EQ(result.out, k.out) << k.name;
    EXPECT_EQ(result.fault, k.fault) << k.name;
  }
}

// A pattern whose passes fill the cache of repeated passes, then a million patterns that are only
// a terminator: each of them is reset like every stream, and must not cost more for the cache
// that the first one left.
TEST(Limits, ResetAfterAFullPassCacheIsCheap) {
  constexpr int EMPTY_PATTERNS = 1000000;
  const auto seconds = [](bool fill) {
    Song song;
    song.header({}, "table").label("empty").bytes({op::END});
    song.label("fill").call("fill2", 255).bytes({op::END});
    song.label("fill2").call("fill3", 255).bytes({op::END});
    song.label("fill3").bytes({note(60), op::END});
    song.label("table").ref(fill ? "fill" : "empty");
    for (int i = 0; i < EMPTY_PATTERNS; ++i) song.ref("empty");
    const std::vector<std::uint8_t> image = song.build();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(convert(image).status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double without_fill = seconds(false);
  const double with_fill = seconds(true);
  // The filling pattern's own 65,025 passes take a fraction of the time of the million resets.
  EXPECT_LT(with_fill, 3 * without_fill) << with_fill << " s against " << without_fill << " s";
}

TEST(Limits, PartOfSixtyThousandNotes) {
  constexpr int NOTES = 60000;
  Song song;
  song.header({"A"}).label("A").bytes({24});
  for (int i = 0; i < NOTES; ++i) song.bytes({note(60)});
  song.bytes({op::END});
  const Conversion result = convert(song.build());
  ASSERT_EQ(result.status, 0) << result.fault;
  ASSERT_EQ(result.out.substr(result.out.size() - 2), "\n\n");
  // Four quarter notes to the bar, each bar followed by its bar space.
  EXPECT_EQ(unwrapped(result.out.substr(0, result.out.size() - 1), "A "),
            "o4" + repeated("c4c4c4c4 ", NOTES / 4));
}

// The letters of the indexes 191 and 201 are the byte 0 and a line feed: both are kept as they
// are, also in the line head that a column of 0 puts on a line of its own (the fuzzer's checks
// once took that line feed for the end of the line).
TEST(Limits, AllPartsPresent) {
  constexpr int PARTS = 255;
  std::vector<std::string> parts;
  parts.reserve(PARTS);
  for (int i = 0; i < PARTS; ++i) parts.push_back(std::to_string(i));
  Song song;
  song.header(parts);
  for (int i = 0; i < PARTS; ++i) {
    song.label(parts[static_cast<std::size_t>(i)]).bytes({op::TEMPO, i, op::END});
  }
  const std::vector<std::uint8_t> image = song.build();
  for (const int columns : {78, 0}) {
    std::string expected;
    for (int i = 0; i < PARTS; ++i) {
      const std::string prefix = {static_cast<char>(65 + i), ' '};
      if (columns == 0) {
        expected += '\n';
        expected += prefix;
        expected += prefix;
        expected += '\n';
      }
      expected += prefix;
      expected += 'T';
      expected += std::to_string(i);
      expected += "\n\n";
    }
    const Conversion result = convert(image, columns);
    EXPECT_EQ(result.status, 0) << result.fault;
    EXPECT_EQ(result.out, expected) << "columns " << columns;
  }
}

// A file of 96 KiB whose part begins just below 64 KiB and runs past it. Offsets only reach the
// first 64 KiB, so the call made past it returns to its return offset modulo 65536: the stream at
// offset 9. Every byte that the walk must not reach would end it with a fault.
TEST(Limits, FileLargerThanSixtyFourKibibytes) {
  constexpr std::size_t PART_START = 65530;
  constexpr std::size_t FILE_SIZE = std::size_t{96} * 1024;
  Song song;
  song.header({"A"}, "", "title");
  song.label("after return").bytes({note(64), op::END});
  song.label("called").bytes({note(67), op::END});
  song.label("title").text("far");
  while (song.size() < PART_START) song.bytes({op::LOOP_CLOSE});
  song.label("A").bytes({24});
  for (int i = 0; i < 10; ++i) song.bytes({note(60)});
  song.call("called", 1);
  ASSERT_EQ((song.size() & 0xFFFF), song.offset("after return"));
  while (song.size() < FILE_SIZE) song.bytes({op::LOOP_CLOSE});

  const Conversion result = convert(song.build());
  EXPECT_EQ(result.status, 0) << result.fault;
  EXPECT_EQ(result.out, "#Title far\nA o4c4c4c4c4 c4c4c4c4 c4c4g4\nA e4 \n\n");
}

TEST(Limits, StreamsThatCallThemselves) {
  const struct {
    const char* name;
    Song song;
    int status;
    const char* out;
    const char* fault;
  } cases[] = {
      {"the part calls its own start",
       [] {
         Song s;
         s.header({"A"}).label("A").bytes({24, note(60)}).call("A", 2).bytes({op::END});
         return s;
       }(),
       2, "", "more than 10 calls and loops open in part A (index 0) at offset 11"},
      {"the called stream calls its caller",
       [] {
         Song s;
         s.header({"A"}).label("A").bytes({24, note(60)}).call("S", 2).bytes({op::END});
         s.label("S").bytes({note(62)}).call("A", 1).bytes({op::END});
         return s;
       }(),
       2, "", "more than 10 calls and loops open in part A (index 0) at offset 11"},
      {"the part calls its own tail",
       [] {
         Song s;
         s.header({"A"}).label("A").bytes({24, note(60)}).call("T", 2);
         s.label("T").bytes({note(62), op::END});
         return s;
       }(),
       0, "A o4c4d4d4\nA d4 \n\n", ""},
  };
  for (const auto& k : cases) {
    const Conversion result = convert(k.song.build());
    EXPECT_EQ(result.status, k.status) << k.name;
    EXPECT_EQ(result.out, k.out) << k.name;
    EXPECT_EQ(result.fault, k.fault) << k.name;
  }
}

TEST(Limits, FilesThatOpenButCannotBeRead) {
  // The kernel refuses reads of a process's memory at address 0 once the file is open.
  const std::string unreadable = temp_link("memory.zek", "/proc/self/mem");
  const ProgramRun run = run_program({unreadable});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, unreadable + ": Input/output error\n");
}

}  // namespace
}  // namespace tobrel
