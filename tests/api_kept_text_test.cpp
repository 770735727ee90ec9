// The text in a block the caller keeps (tobrel_convert_into): arguments refused with the record
// untouched, the block grown only when a text needs more, failed allocations that leave the block
// the caller's, and every status followed by a reuse of the same block.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api_calls.h"
#include "bench_songs.h"
#include "demo_song.h"
#include "failing_allocator.h"
#include "tobrel/tobrel.h"

namespace tobrel {
namespace {

using namespace testing;

// A block kept for a whole test and released at its end.
struct KeptText {
  tobrel_text record{};
  KeptText() { record.size = sizeof record; }
  KeptText(const KeptText&) = delete;
  KeptText& operator=(const KeptText&) = delete;
  ~KeptText() { tobrel_free(record.data); }
  std::string text() const { return {record.data, record.length}; }
};

tobrel_status convert_into(const std::vector<std::uint8_t>& song, KeptText& kept,
                           const tobrel_options* options = nullptr, tobrel_fault* fault = nullptr) {
  return tobrel_convert_into(song.data(), song.size(), options, &kept.record, fault);
}

std::vector<unsigned char> bytes_of(const tobrel_text& record) {
  std::vector<unsigned char> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Each wrong argument is refused before anything is read or written: the record stays as it
// was, byte for byte, and so does the fault record.
TEST(ApiKeptText, WrongArgumentsLeaveTheRecordAlone) {
  const std::vector<std::uint8_t> demo = demo_song();
  KeptText kept;
  ASSERT_EQ(convert_into(demo, kept), TOBREL_OK);
  tobrel_options unset{};
  struct Case {
    const char* what;
    const unsigned char* song;
    std::size_t size;
    const tobrel_options* options;
    std::uint32_t record_size;
    bool drop_data;
  };
  const std::vector<Case> cases = {
      {"a null song of some size", nullptr, 4, nullptr, sizeof(tobrel_text), false},
      {"a size past any array", demo.data(), SIZE_MAX, nullptr, sizeof(tobrel_text), false},
      {"options never set up", demo.data(), demo.size(), &unset, sizeof(tobrel_text), false},
      {"a record of size 0", demo.data(), demo.size(), nullptr, 0, false},
      {"a record one byte short of its first layout", demo.data(), demo.size(), nullptr,
       offsetof(tobrel_text, pieces) - 1, false},
      {"a record between its layouts", demo.data(), demo.size(), nullptr,
       offsetof(tobrel_text, pieces) + 1, false},
      {"a record one byte short", demo.data(), demo.size(), nullptr, sizeof(tobrel_text) - 1,
       false},
      {"a record one byte long", demo.data(), demo.size(), nullptr, sizeof(tobrel_text) + 1, false},
      {"no block, yet a capacity", demo.data(), demo.size(), nullptr, sizeof(tobrel_text), true},
  };
  for (const Case& c : cases) {
    tobrel_text record = kept.record;
    record.size = c.record_size;
    if (c.drop_data) record.data = nullptr;
    const std::vector<unsigned char> before = bytes_of(record);
    tobrel_fault fault = api_fault();
    std::memset(fault.what, 'x', sizeof fault.what);
    EXPECT_EQ(tobrel_convert_into(c.song, c.size, c.options, &record, &fault), TOBREL_BAD_ARGUMENT)
        << c.what;
    EXPECT_EQ(bytes_of(record), before) << c.what;
    EXPECT_EQ(fault.what[0], 'x') << c.what;
  }
  EXPECT_EQ(tobrel_convert_into(demo.data(), demo.size(), nullptr, nullptr, nullptr),
            TOBREL_BAD_ARGUMENT);
  EXPECT_EQ(kept.text(), to_memory(demo).text) << "the block is as the last conversion left it";
}

// One block through songs of every status, short texts and long, in turns: each text is the one
// tobrel_convert_to_memory gives, zero-terminated, and the block moves only when a text needs
// more than it holds.
TEST(ApiKeptText, OneBlockServesEveryConversion) {
  const std::vector<std::uint8_t> demo = demo_song();
  const std::vector<std::uint8_t> wide = wide_song();
  const std::vector<std::uint8_t> malformed = malformed_song();
  const std::vector<std::uint8_t> empty;
  const tobrel_options capped = api_options(78, false, 10);
  const tobrel_options narrow = api_options(12, true);
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>& song;
    const tobrel_options* options;
    tobrel_status status;
  };
  const std::vector<Case> cases = {
      {"the demo", demo, nullptr, TOBREL_OK},
      {"the wide song", wide, nullptr, TOBREL_OK},
      {"a malformed song", malformed, nullptr, TOBREL_MALFORMED},
      {"a text cut at its cap", wide, &capped, TOBREL_TEXT_LIMIT},
      {"an empty file", empty, nullptr, TOBREL_MALFORMED},
      {"the wide song narrow, in ticks", wide, &narrow, TOBREL_OK},
      {"the demo again", demo, nullptr, TOBREL_OK},
  };
  KeptText kept;
  for (const Case& c : cases) {
    const Whole want = to_memory(c.song, c.options);
    ASSERT_EQ(want.status, c.status) << c.what;
    const tobrel_text before = kept.record;
    tobrel_fault fault = api_fault();
    EXPECT_EQ(convert_into(c.song, kept, c.options, &fault), c.status) << c.what;
    EXPECT_EQ(kept.text(), want.text) << c.what;
    EXPECT_STREQ(fault.message, want.fault.message) << c.what;
    ASSERT_LT(kept.record.length, kept.record.capacity) << c.what;
    EXPECT_EQ(kept.record.data[kept.record.length], '\0') << c.what;
    if (want.text.size() < before.capacity) {
      EXPECT_EQ(kept.record.data, before.data) << c.what << ": the block was enough";
      EXPECT_EQ(kept.record.capacity, before.capacity) << c.what;
    }
  }
  EXPECT_EQ(to_memory(wide, &capped).text.size(), 10U);
}

// A block that holds less than the text, down to a single byte, grows to hold it; a block that
// came from tobrel_convert_to_memory serves as well, with the capacity its text implies.
TEST(ApiKeptText, BlockTooSmallGrows) {
  const std::vector<std::uint8_t> song = typical_song();
  const std::string want = to_memory(song).text;
  for (const std::vector<std::uint8_t>& first : {std::vector<std::uint8_t>{}, demo_song()}) {
    KeptText kept;
    std::size_t first_size = 0;
    ASSERT_NE(tobrel_convert_to_memory(first.data(), first.size(), nullptr, &kept.record.data,
                                       &first_size, nullptr),
              TOBREL_NO_MEMORY);
    kept.record.capacity = first_size + 1;
    ASSERT_LT(kept.record.capacity, want.size());
    EXPECT_EQ(convert_into(song, kept), TOBREL_OK);
    EXPECT_EQ(kept.text(), want);
    EXPECT_GT(kept.record.capacity, want.size());
  }
}

// Converting again into a block that holds the text takes no memory for the text: no allocation
// made then is as large as the text, while the first conversion's were.
TEST(ApiKeptText, ReuseTakesNoMemoryForTheText) {
  if (!can_fail_allocations()) GTEST_SKIP() << "needs glibc's allocator, without sanitizers";
  const std::vector<std::uint8_t> song = wide_song();
  KeptText kept;
  count_allocations(0);
  ASSERT_EQ(convert_into(song, kept), TOBREL_OK);
  stop_counting();
  const std::size_t text_size = kept.record.length;
  EXPECT_GT(largest_allocation(), text_size);
  const char* block = kept.record.data;
  for (int again = 0; again < 3; ++again) {
    count_allocations(0);
    ASSERT_EQ(convert_into(song, kept), TOBREL_OK);
    stop_counting();
    EXPECT_LT(largest_allocation(), text_size) << again;
    EXPECT_EQ(kept.record.data, block) << again;
  }
}

// Each allocation of a conversion fails in its turn, into no block, into one too small and into
// one large enough: the status is out of memory with no text, and the block, as far as it grew,
// is still the caller's: the next conversion into it succeeds.
TEST(ApiKeptText, FailedAllocationLeavesTheBlockTheCallers) {
  if (!can_fail_allocations()) GTEST_SKIP() << "needs glibc's allocator, without sanitizers";
  const std::vector<std::uint8_t> song = typical_song();
  const std::string want = to_memory(song).text;
  const std::vector<std::uint8_t> demo = demo_song();
  for (const std::vector<std::uint8_t>* first :
       {static_cast<decltype(&song)>(nullptr), &demo, &song}) {
    const auto prepare = [&](KeptText& kept) {
      if (first != nullptr) {
        ASSERT_NE(convert_into(*first, kept), TOBREL_NO_MEMORY);
      }
    };
    std::size_t allocations = 0;
    {
      KeptText kept;
      prepare(kept);
      count_allocations(0);
      ASSERT_EQ(convert_into(song, kept), TOBREL_OK);
      allocations = stop_counting();
    }
    for (std::size_t n = 1; n <= allocations; ++n) {
      KeptText kept;
      prepare(kept);
      count_allocations(n);
      const tobrel_status status = convert_into(song, kept);
      stop_counting();
      EXPECT_EQ(status, TOBREL_NO_MEMORY) << "allocation " << n << " of " << allocations;
      EXPECT_EQ(kept.record.length, 0U) << n;
      EXPECT_EQ(kept.record.data == nullptr, kept.record.capacity == 0) << n;
      EXPECT_EQ(convert_into(song, kept), TOBREL_OK) << n;
      EXPECT_EQ(kept.text(), want) << n;
    }
  }
}

}  // namespace
}  // namespace tobrel
