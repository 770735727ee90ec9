// The sizes at the head of the interface's records: a record of a size the library does not know
// is refused before anything is read past its size or written, a fault record is written no
// further than its size, and the fields a shorter record lacks keep their defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/sized_record.h"
#include "api_calls.h"
#include "demo_song.h"
#include "tobrel/tobrel.h"

namespace tobrel {
namespace {

using namespace testing;

// The records as the 2.0 header lays them out.
constexpr std::uint32_t OPTIONS_SIZE = 24;
constexpr std::uint32_t FAULT_SIZE = 328;

// A record of `size` bytes, in a block of its own exactly that long, so that the sanitizers catch
// a read past it; the bytes after the size are `fill`. The block holds at least the size field,
// and a size larger than any record gets a block of a few hundred bytes.
std::vector<unsigned char> record_of(std::uint32_t size, unsigned char fill) {
  constexpr std::size_t LARGEST = 512;
  std::vector<unsigned char> record(std::clamp<std::size_t>(size, sizeof size, LARGEST), fill);
  std::memcpy(record.data(), &size, sizeof size);
  return record;
}

// A library of a later minor version, whose records have grown a field.
struct LaterOptions {
  tobrel_options known;
  std::uint32_t added;
};
struct LaterFault {
  tobrel_fault known;
  char added[16];
};

TEST(ApiRecords, TheLayoutIsTheOneCallersAreCompiledWith) {
  static_assert(offsetof(tobrel_options, size) == 0 && offsetof(tobrel_options, columns) == 4 &&
                offsetof(tobrel_options, ticks) == 8 && offsetof(tobrel_options, max_text) == 16 &&
                sizeof(tobrel_options) == OPTIONS_SIZE);
  static_assert(offsetof(tobrel_fault, size) == 0 && offsetof(tobrel_fault, what) == 4 &&
                offsetof(tobrel_fault, where) == 68 && offsetof(tobrel_fault, offset) == 132 &&
                offsetof(tobrel_fault, message) == 136 && sizeof(tobrel_fault) == FAULT_SIZE);
  static_assert(sizeof(void*) != 8 ||
                (offsetof(tobrel_text, data) == 8 && offsetof(tobrel_text, capacity) == 16 &&
                 offsetof(tobrel_text, length) == 24 && offsetof(tobrel_text, pieces) == 32 &&
                 sizeof(tobrel_text) == 40));
  static_assert(sizeof(void*) != 8 ||
                (offsetof(tobrel_pieces, start) == 8 && offsetof(tobrel_pieces, offset) == 16 &&
                 offsetof(tobrel_pieces, kind) == 24 && offsetof(tobrel_pieces, capacity) == 32 &&
                 offsetof(tobrel_pieces, count) == 40 && sizeof(tobrel_pieces) == 48));
}

// Options too short, too long, or never set up by tobrel_default_options (a record cleared, left
// as the stack had it, or written `{78, 0}` as for 1.x): nothing is handed over and the fault
// record stays as it was, also through tobrel_convert_to_memory.
TEST(ApiRecords, OptionsOfAnUnknownSizeAreRefused) {
  const std::vector<std::uint8_t> demo = demo_song();
  for (const std::uint32_t size : {0U, 4U, OPTIONS_SIZE - 1, OPTIONS_SIZE + 1, OPTIONS_SIZE + 8,
                                   78U, UINT32_MAX, 0xA5A5A5A5U}) {
    const std::vector<unsigned char> options = record_of(size, 0);
    const auto* given = reinterpret_cast<const tobrel_options*>(options.data());
    std::vector<unsigned char> fault = record_of(FAULT_SIZE, 'x');
    const std::vector<unsigned char> fault_before = fault;
    auto* fault_record = reinterpret_cast<tobrel_fault*>(fault.data());
    Pieces pieces;
    EXPECT_EQ(tobrel_convert(demo.data(), demo.size(), given, Pieces::take, &pieces, fault_record),
              TOBREL_BAD_ARGUMENT)
        << size;
    EXPECT_TRUE(pieces.pieces.empty()) << size;
    char* text = reinterpret_cast<char*>(&pieces);
    std::size_t text_size = 99;
    EXPECT_EQ(
        tobrel_convert_to_memory(demo.data(), demo.size(), given, &text, &text_size, fault_record),
        TOBREL_BAD_ARGUMENT)
        << size;
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(text_size, 0U);
    EXPECT_EQ(fault, fault_before) << size;
  }
}

TEST(ApiRecords, FaultRecordsOfAnUnknownSizeAreRefused) {
  const std::vector<std::uint8_t> song = malformed_song();
  for (const std::uint32_t size : {0U, 4U, FAULT_SIZE - 1, FAULT_SIZE + 1, UINT32_MAX}) {
    std::vector<unsigned char> fault = record_of(size, 'x');
    const std::vector<unsigned char> before = fault;
    Pieces pieces;
    EXPECT_EQ(tobrel_convert(song.data(), song.size(), nullptr, Pieces::take, &pieces,
                             reinterpret_cast<tobrel_fault*>(fault.data())),
              TOBREL_BAD_ARGUMENT)
        << size;
    EXPECT_TRUE(pieces.pieces.empty()) << size;
    EXPECT_EQ(fault, before) << size;
  }
}

// The record is cleared but for its size when the song is whole, filled in when it is not, and
// the bytes after it are never touched.
TEST(ApiRecords, FaultIsWrittenNoFurtherThanItsSize) {
  constexpr std::size_t AFTER = 64;
  for (const std::vector<std::uint8_t>& song : {demo_song(), malformed_song()}) {
    std::vector<unsigned char> block = record_of(FAULT_SIZE, 'x');
    block.resize(FAULT_SIZE + AFTER, 'y');
    auto* fault = reinterpret_cast<tobrel_fault*>(block.data());
    Pieces pieces;
    const tobrel_status status =
        tobrel_convert(song.data(), song.size(), nullptr, Pieces::take, &pieces, fault);
    EXPECT_EQ(fault->size, FAULT_SIZE);
    if (status == TOBREL_MALFORMED) {
      EXPECT_STREQ(fault->message, "unexpected end of file in part B (index 1) at offset 16");
    } else {
      EXPECT_EQ(status, TOBREL_OK);
      EXPECT_STREQ(fault->what, "");
      EXPECT_STREQ(fault->message, "");
    }
    EXPECT_EQ(std::vector<unsigned char>(block.begin() + FAULT_SIZE, block.end()),
              std::vector<unsigned char>(AFTER, 'y'));
  }
}

// Records of a caller compiled before the library's records grew: what the caller's record holds
// is read, the field it lacks keeps its default, and the fault's new bytes are not written.
TEST(ApiRecords, ShorterRecordsOfEarlierCallers) {
  tobrel_options caller = api_options(12, true, 99);
  LaterOptions options{api_options(), 7};
  ASSERT_TRUE(read_record(&caller, OPTIONS_SIZE, options));
  EXPECT_EQ(options.known.columns, 12);
  EXPECT_EQ(options.known.ticks, 1);
  EXPECT_EQ(options.known.max_text, 99U);
  EXPECT_EQ(options.added, 7U);
  // A record longer than the library's own is of a later version than the library.
  LaterOptions longer{caller, 0};
  longer.known.size = sizeof longer;
  tobrel_options own = api_options();
  EXPECT_FALSE(read_record(&longer, OPTIONS_SIZE, own));
  EXPECT_EQ(own.columns, 78);

  std::vector<unsigned char> block = record_of(FAULT_SIZE, 'x');
  block.resize(sizeof(LaterFault), 'y');
  LaterFault fault{};
  std::memset(fault.added, 'z', sizeof fault.added);
  fault.known.offset = 5;
  write_record(block.data(), fault);
  EXPECT_EQ(record_size(block.data()), FAULT_SIZE);
  EXPECT_EQ(reinterpret_cast<const tobrel_fault*>(block.data())->offset, 5U);
  EXPECT_EQ(std::vector<unsigned char>(block.begin() + FAULT_SIZE, block.end()),
            std::vector<unsigned char>(sizeof(LaterFault) - FAULT_SIZE, 'y'));
}

}  // namespace
}  // namespace tobrel
