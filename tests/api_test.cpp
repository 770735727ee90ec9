// The C interface: statuses, faults, the write function's pieces and its stop, the text in one
// block, arguments that are wrong, and running out of memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "api_calls.h"
#include "convert.h"
#include "demo_song.h"
#include "failing_allocator.h"
#include "nested_calls.h"
#include "sanitized.h"
#include "song_builder.h"
#include "tobrel/tobrel.h"

namespace tobrel {
namespace {

using namespace testing;

// The macros come from the header and tobrel_version() from the library, so the test fails when
// the two disagree. The three numbers joined by dots must also spell TOBREL_VERSION, so a new
// version has to change the numbers and the string together.
TEST(Api, Version) {
  EXPECT_STREQ(tobrel_version(), TOBREL_VERSION);
  EXPECT_EQ(std::to_string(TOBREL_VERSION_MAJOR) + "." + std::to_string(TOBREL_VERSION_MINOR) +
                "." + std::to_string(TOBREL_VERSION_PATCH),
            TOBREL_VERSION);
}

TEST(Api, DefaultOptionsAreTheProgramsDefaults) {
  tobrel_options options;
  // A field that tobrel_default_options left unset would keep the 0xA5 pattern and fail its check,
  // where a cleared record would hide a missing 0.
  std::memset(&options, 0xA5, sizeof options);
  tobrel_default_options(&options);
  EXPECT_EQ(options.size, sizeof options);
  EXPECT_EQ(options.columns, 78);
  EXPECT_EQ(options.ticks, 0);
  EXPECT_EQ(options.max_text, 0U);
  // A null record is accepted: the call only has to return.
  tobrel_default_options(nullptr);
}

// C linkage makes this name the C function itself, though it is declared inside an unnamed
// namespace.
extern "C" const char* status_text_from_c(int status);  // c_caller.c

TEST(Api, StatusText) {
  // The statuses are held as int so that values outside the enumeration can be passed too. The row
  // for TOBREL_TEXT_LIMIT + 1 also pins the last status: one added after it needs its own row
  // here.
  const std::vector<std::pair<int, const char*>> cases = {
      {TOBREL_OK, "converted"},
      {TOBREL_MALFORMED, "malformed"},
      {TOBREL_STOPPED, "stopped by the write function"},
      {TOBREL_NO_MEMORY, "out of memory"},
      {TOBREL_BAD_ARGUMENT, "bad argument"},
      {TOBREL_TEXT_LIMIT, "text limit reached"},
      {TOBREL_TEXT_LIMIT + 1, "unknown status"},
      {-1, "unknown status"},
      {1 << 30, "unknown status"},
  };
  for (const auto& [status, text] : cases) {
    EXPECT_STREQ(status_text_from_c(status), text) << status;
  }
}

// Bytes at the ends of the table's ranges, and one event of each size of operands.
TEST(Api, EventNameAndOperandSize) {
  struct Case {
    unsigned char byte;
    const char* name;
    std::uint32_t operand_size;
  };
  // Neighbouring bytes fix where a range ends: 0x7E is still a length without operands, 0x7F a
  // long_length with one, 0x80 already a note.
  const std::vector<Case> cases = {
      {0x00, "terminator", 0},   {0x01, "length", 0},        {0x7E, "length", 0},
      {0x7F, "long_length", 1},  {0x80, "note", 0},          {0xDF, "note", 0},
      {0xE0, "rest", 0},         {0xE2, "end_with_loop", 2}, {0xE3, "call", 3},
      {0xE7, "tempo", 1},        {0xEA, "envelope", 4},      {0xED, "brace_offset", 2},
      {0xF3, "skip_two", 2},     {0xF5, "skip_two", 2},      {0xF6, "loop_break", 0},
      {0xFB, "octave_shift", 1}, {0xFF, "ignored", 0},
  };
  for (const Case& c : cases) {
    // 99 is the size of no event in the table, so a call that does not write the size fails even
    // in the rows that expect 0.
    std::uint32_t size = 99;
    EXPECT_STREQ(tobrel_event_name(c.byte, &size), c.name) << int{c.byte};
    EXPECT_EQ(size, c.operand_size) << int{c.byte};
  }
  for (int b = 0; b < 256; ++b) {
    // The size pointer may be null when only the name is wanted. Every one of the 256 byte values
    // must have a name, and the loop stops at a null one before strlen reads it.
    const char* name = tobrel_event_name(static_cast<unsigned char>(b), nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(name), 0U) << b;
  }
}

TEST(Api, BothCallsGiveTheTextOfTheConversion) {
  const std::vector<std::uint8_t> demo = demo_song();
  const tobrel_options narrow = api_options(12, true);
  // Null options must give the same text as the defaults. The cast gives both list elements one
  // type, without which the loop's list would not compile.
  for (const tobrel_options* options : {static_cast<const tobrel_options*>(nullptr), &narrow}) {
    const Conversion want = options == nullptr ? convert(demo) : convert(demo, 12, true);
    Pieces pieces;
    tobrel_fault fault = api_fault();
    EXPECT_EQ(tobrel_convert(demo.data(), demo.size(), options, Pieces::take, &pieces, &fault),
              TOBREL_OK);
    EXPECT_EQ(pieces.text(), want.out);
    // With a single piece, joining the pieces in order would not be tested.
    EXPECT_GT(pieces.pieces.size(), 1U);
    for (const std::string& piece : pieces.pieces) EXPECT_FALSE(piece.empty());
    const Whole whole = to_memory(demo, options);
    EXPECT_EQ(whole.status, TOBREL_OK);
    EXPECT_EQ(whole.text, want.out);
  }
}

TEST(Api, MalformedSongGivesItsFaultAndTheTextBefore) {
  const std::vector<std::uint8_t> song = malformed_song();
  const Conversion want = convert(song);
  tobrel_fault fault;
  std::memset(&fault, 'x', sizeof fault);
  // The size is set after the fill, since the fill covers it too and a record of an unknown size
  // is refused. The x bytes left in the other fields show that the call writes each string with
  // its end.
  fault.size = sizeof fault;
  Pieces pieces;
  EXPECT_EQ(tobrel_convert(song.data(), song.size(), nullptr, Pieces::take, &pieces, &fault),
            TOBREL_MALFORMED);
  // Part A was handed over before the fault in part B was met, and it stays with the caller.
  EXPECT_EQ(pieces.text(), "A T1\n\n");
  EXPECT_STREQ(fault.what, "unexpected end of file");
  EXPECT_STREQ(fault.where, "part B (index 1)");
  // The missing byte is the one just past the end, so the offset is the song's length, 16 here.
  EXPECT_EQ(fault.offset, song.size());
  EXPECT_EQ(fault.message, want.fault);
  EXPECT_STREQ(fault.message, "unexpected end of file in part B (index 1) at offset 16");

  const Whole whole = to_memory(song);
  EXPECT_EQ(whole.status, TOBREL_MALFORMED);
  EXPECT_EQ(whole.text, "A T1\n\n");
  EXPECT_STREQ(whole.fault.message, fault.message);

  // Not a song at all: nothing to convert, and the fault says so.
  const Whole empty = to_memory({});
  EXPECT_EQ(empty.status, TOBREL_MALFORMED);
  EXPECT_EQ(empty.text, "");
  EXPECT_STREQ(empty.fault.message, "unexpected end of file in the header at offset 0");
  // A null song of size 0 is an empty song and so malformed; null with a size above 0 is a bad
  // argument, as WrongArguments checks.
  EXPECT_EQ(tobrel_convert(nullptr, 0, nullptr, Pieces::take, &pieces, nullptr), TOBREL_MALFORMED);
}

TEST(Api, TextHoldingTheByteZero) {
  // Part names count up from A at index 0. After 191 empty parts, P has index 191, and 65 + 191 =
  // 256 is the byte 0 once cut to eight bits.
  std::vector<std::string> parts(191, "");
  parts.emplace_back("P");
  Song song;
  song.header(parts).label("P").bytes({op::TEMPO, 1, 0});
  const Whole whole = to_memory(song.build());
  EXPECT_EQ(whole.status, TOBREL_OK);
  // The length of 6 is given because a string made from the literal alone would end at its first
  // byte.
  EXPECT_EQ(whole.text, std::string("\0 T1\n\n", 6));
}

TEST(Api, WriteFunctionStopsTheConversionAtOnce) {
  const std::vector<std::uint8_t> demo = demo_song();
  Pieces all;
  ASSERT_EQ(tobrel_convert(demo.data(), demo.size(), nullptr, Pieces::take, &all, nullptr),
            TOBREL_OK);
  // Stops at the first piece, in the middle and at the last. A stop at the last piece is still
  // TOBREL_STOPPED, although the whole text has been handed over by then.
  for (std::size_t stop : {std::size_t{1}, std::size_t{4}, all.pieces.size()}) {
    Pieces some;
    some.stop_after = stop;
    EXPECT_EQ(tobrel_convert(demo.data(), demo.size(), nullptr, Pieces::take, &some, nullptr),
              TOBREL_STOPPED)
        << stop;
    EXPECT_EQ(some.pieces.size(), stop) << "no piece after the one that said stop";
  }
}

TEST(Api, WrongArguments) {
  const std::vector<std::uint8_t> demo = demo_song();
  Pieces pieces;
  // The pointer starts as something other than null and the size as 99, so the checks below show
  // that a refused call resets both.
  char* text = reinterpret_cast<char*>(&pieces);
  std::size_t size = 99;
  EXPECT_EQ(tobrel_convert(demo.data(), demo.size(), nullptr, nullptr, nullptr, nullptr),
            TOBREL_BAD_ARGUMENT);
  EXPECT_EQ(tobrel_convert(nullptr, 4, nullptr, Pieces::take, &pieces, nullptr),
            TOBREL_BAD_ARGUMENT);
  EXPECT_TRUE(pieces.pieces.empty());
  EXPECT_EQ(tobrel_convert_to_memory(nullptr, 4, nullptr, &text, &size, nullptr),
            TOBREL_BAD_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(size, 0U);
  EXPECT_EQ(tobrel_convert_to_memory(demo.data(), demo.size(), nullptr, nullptr, &size, nullptr),
            TOBREL_BAD_ARGUMENT);
  EXPECT_EQ(tobrel_convert_to_memory(demo.data(), demo.size(), nullptr, &text, nullptr, nullptr),
            TOBREL_BAD_ARGUMENT);
  tobrel_free(nullptr);
}

// A song of more bytes than a pointer difference can count is a size the caller got wrong (a -1
// taken for a size): nothing is read.
TEST(Api, SizeBeyondAnyArrayIsAWrongArgument) {
  const std::vector<std::uint8_t> demo = demo_song();
  Pieces pieces;
  char* text = reinterpret_cast<char*>(&pieces);
  std::size_t text_size = 99;
  tobrel_fault fault;
  std::memset(&fault, 'x', sizeof fault);
  fault.size = sizeof fault;
  // The largest size there is, and the smallest that is over the limit.
  for (const std::size_t size : {SIZE_MAX, std::size_t{PTRDIFF_MAX} + 1}) {
    EXPECT_EQ(tobrel_convert(demo.data(), size, nullptr, Pieces::take, &pieces, &fault),
              TOBREL_BAD_ARGUMENT);
    EXPECT_TRUE(pieces.pieces.empty());
    EXPECT_EQ(fault.what[0], 'x') << "the fault record is left alone";
    EXPECT_EQ(tobrel_convert_to_memory(demo.data(), size, nullptr, &text, &text_size, nullptr),
              TOBREL_BAD_ARGUMENT);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(text_size, 0U);
  }
}

// Each allocation that the conversion of a small song makes fails in its turn: every call ends
// with the out-of-memory status, tobrel_convert having written a beginning of the text, and
// tobrel_convert_to_memory handing back no block.
TEST(Api, EveryFailedAllocationIsOutOfMemory) {
  if (!can_fail_allocations()) GTEST_SKIP() << "needs glibc's allocator, without sanitizers";
  const auto keep = [](void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
    return 0;
  };
  // The malformed song is included because a failed allocation must take precedence over the
  // song's own fault.
  for (const std::vector<std::uint8_t>& song : {demo_song(), malformed_song()}) {
    const std::string want = convert(song).out;
    std::string written;
    written.reserve(want.size());  // so that the write function allocates nothing
    // Counting with 0 fails nothing and gives the number of allocations; counting with n makes the
    // nth one fail. The loop below therefore reaches each allocation once.
    count_allocations(0);
    tobrel_convert(song.data(), song.size(), nullptr, keep, &written, nullptr);
    const std::size_t by_pieces = stop_counting();
    for (std::size_t n = 1; n <= by_pieces; ++n) {
      written.clear();
      count_allocations(n);
      const tobrel_status status =
          tobrel_convert(song.data(), song.size(), nullptr, keep, &written, nullptr);
      // Counting ends before the checks, so that what they allocate is neither counted nor failed.
      stop_counting();
      EXPECT_EQ(status, TOBREL_NO_MEMORY) << "allocation " << n << " of " << by_pieces;
      // What was written must be a prefix of the full text, possibly an empty one.
      EXPECT_EQ(want.compare(0, written.size(), written), 0) << n;
    }

    char* text = nullptr;
    std::size_t size = 0;
    count_allocations(0);
    tobrel_convert_to_memory(song.data(), song.size(), nullptr, &text, &size, nullptr);
    const std::size_t in_memory = stop_counting();
    tobrel_free(text);
    EXPECT_GT(in_memory, by_pieces) << "the block is allocated too";
    for (std::size_t n = 1; n <= in_memory; ++n) {
      // Not a block of the library's: the call must replace it with null, which also makes the
      // tobrel_free below harmless.
      text = reinterpret_cast<char*>(&size);
      size = 99;
      count_allocations(n);
      const tobrel_status status =
          tobrel_convert_to_memory(song.data(), song.size(), nullptr, &text, &size, nullptr);
      stop_counting();
      EXPECT_EQ(status, TOBREL_NO_MEMORY) << "allocation " << n << " of " << in_memory;
      EXPECT_EQ(text, nullptr) << n;
      EXPECT_EQ(size, 0U) << n;
      tobrel_free(text);
    }
  }
}

// The address space that this process takes now, in bytes.
rlim_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  // The first field of statm is the total size in pages: 25,000 pages of 4,096 bytes give
  // 102,400,000 bytes.
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// In a child that may take only 16 MiB more address space, a stream's text that grows past that
// cannot be collected: the result is the out-of-memory status, not a fault of the song.
TEST(Api, RunningOutOfMemoryIsAStatusOfItsOwn) {
  // AddressSanitizer reserves a huge address range for itself, which does not go with a limit on
  // address space.
  if (SANITIZED) GTEST_SKIP() << "not under the sanitizers";
  // Built before the fork, so that the image is already part of the space measured in the child
  // and takes nothing from the 16 MiB.
  const std::vector<std::uint8_t> image = large_text_pattern();
  // The limit is set in a child because it holds for the whole process and would starve the tests
  // that follow.
  const pid_t pid = fork();
  if (pid == 0) {
    const rlim_t limit = address_space_in_use() + (rlim_t{16} << 20);
    const rlimit bounds{limit, limit};
    setrlimit(RLIMIT_AS, &bounds);
    // Keeps nothing, so the memory that runs out is what the conversion itself takes.
    const auto discard = [](void*, const char*, std::size_t) { return 0; };
    // _exit leaves without running the exit handlers or flushing the output buffers copied from
    // the parent. The 10 added keeps a status apart from an ordinary exit code: an exit with 1
    // would read as -9 below, which is no status.
    _exit(10 + tobrel_convert(image.data(), image.size(), nullptr, discard, nullptr, nullptr));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code means something only if the child exited by itself, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status) - 10, TOBREL_NO_MEMORY);
}

}  // namespace
}  // namespace tobrel
