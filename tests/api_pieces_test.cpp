// The pieces of a text (tobrel_text's `pieces`): they tile the text, each names the byte the
// format says made it, a replayed pass tells the pieces of the walk, a cap cuts them with the
// text, and the arrays are kept like the text's block, through wrong arguments and failed
// allocations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "api_calls.h"
#include "bench_songs.h"
#include "core/converter.h"
#include "demo_song.h"
#include "document/convert_song.h"
#include "failing_allocator.h"
#include "kept_blocks.h"
#include "nested_calls.h"
#include "tobrel/tobrel.h"
#include "translate/event_bytes.h"

namespace tobrel {
namespace {

using namespace testing;

struct Piece {
  std::uint32_t start;
  std::int32_t offset;
  std::uint8_t kind;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.start << " " << tobrel_piece_kind_text(p.kind) << " " << p.offset << "}";
}

struct Pieced {
  tobrel_status status;
  std::string text;
  std::vector<Piece> pieces;
};

// A text and its pieces, kept in blocks for the whole test and released at its end.
struct KeptPieces : KeptBlocks {
  tobrel_status convert(const std::vector<std::uint8_t>& song,
                        const tobrel_options* options = nullptr) {
    return tobrel_convert_into(song.data(), song.size(), options, &text, nullptr);
  }
  Pieced result(tobrel_status status) const {
    Pieced r{status, {text.data, text.length}, {}};
    for (std::size_t i = 0; i < pieces.count; ++i) {
      r.pieces.push_back({pieces.start[i], pieces.offset[i], pieces.kind[i]});
    }
    return r;
  }
};

Pieced pieced(const std::vector<std::uint8_t>& song, const tobrel_options* options = nullptr) {
  KeptPieces kept;
  return kept.result(kept.convert(song, options));
}

// The pieces as the plain way tells them: every pass walked, every loop point learnt first.
std::vector<Piece> plain_pieces(const std::vector<std::uint8_t>& song,
                                const tobrel_options& options) {
  std::string text;
  const auto keep = [](void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
    return 0;
  };
  PieceLog log;
  Output out{keep, &text};
  out.room = options.max_text != 0 ? options.max_text : MAX_PIECED_TEXT;
  log.room_at_start = out.room;
  Converter c =
      make_converter({options.columns, options.ticks != 0}, song, out, Shortcuts{false, false});
  c.stream.pieces = &log;
  convert_song(c);
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < log.arrays.count && log.arrays.start[i] < text.size(); ++i) {
    pieces.push_back({log.arrays.start[i], log.arrays.offset[i], log.arrays.kind[i]});
  }
  std::free(log.arrays.start);
  std::free(log.arrays.offset);
  std::free(log.arrays.kind);
  return pieces;
}

std::string piece_text(const Pieced& p, std::size_t i) {
  const std::size_t end = i + 1 < p.pieces.size() ? p.pieces[i + 1].start : p.text.size();
  return p.text.substr(p.pieces[i].start, end - p.pieces[i].start);
}

// Pieces that tile the text: the first at 0, each after the one before, of a kind the library
// names, the last within the text; none for no text.
void expect_tiling(const Pieced& p, const std::string& what) {
  if (p.text.empty()) {
    EXPECT_TRUE(p.pieces.empty()) << what;
    return;
  }
  ASSERT_FALSE(p.pieces.empty()) << what;
  EXPECT_EQ(p.pieces.front().start, 0U) << what;
  for (std::size_t i = 0; i < p.pieces.size(); ++i) {
    EXPECT_NE(tobrel_piece_kind_text(p.pieces[i].kind), nullptr) << what << " piece " << i;
    if (i > 0) {
      ASSERT_GT(p.pieces[i].start, p.pieces[i - 1].start) << what << " piece " << i;
    }
  }
  EXPECT_LT(p.pieces.back().start, p.text.size()) << what;
}

std::vector<std::uint8_t> read_corpus_song(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (!bytes.empty()) bytes.erase(bytes.begin());  // the fuzz input's options byte
  return bytes;
}

// The songs the tests read pieces of: the demo, the benchmark songs, songs of nested calls,
// malformed ones, the fuzz corpus and the demo with bytes changed at random.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> songs() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> all = {
      {"demo", demo_song()},
      {"typical", typical_song()},
      {"wide", wide_song()},
      {"malformed", malformed_song()},
      {"empty", {}},
      {"nested calls", nested_calls(2, {op::TEMPO, 120, note(60), note(73), op::REST}).build()},
  };
  for (const auto& entry : std::filesystem::directory_iterator(TOBREL_CORPUS)) {
    all.emplace_back(entry.path().filename().string(), read_corpus_song(entry.path()));
  }
  // The same songs on every run, so that a failure comes again.
  std::mt19937 random(36);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  const std::vector<std::uint8_t> demo = demo_song();
  for (int k = 0; k < 200; ++k) {
    std::vector<std::uint8_t> song = demo;
    for (int changes = 0; changes < 4; ++changes) {
      song[random() % song.size()] = static_cast<std::uint8_t>(random());
    }
    all.emplace_back("random " + std::to_string(k), song);
  }
  return all;
}

const std::vector<tobrel_options>& option_sets() {
  static const std::vector<tobrel_options> sets = {
      api_options(),         api_options(0, true),        api_options(2),
      api_options(12, true), api_options(78, false, 100), api_options(0, true, 1000)};
  return sets;
}

std::string name_of(const std::string& song, const tobrel_options& options) {
  return song + " -c" + std::to_string(options.columns) + (options.ticks != 0 ? " -t" : "") +
         (options.max_text != 0 ? " cap " + std::to_string(options.max_text) : "");
}

TEST(ApiPieces, KindsHaveTheirNames) {
  const std::vector<std::string> names = {"title",        "pattern-head", "part-head", "note",
                                          "rest",         "length",       "tie",       "octave",
                                          "command",      "loop",         "brace",     "loop-point",
                                          "pattern-call", "space",        "line-end"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    ASSERT_NE(tobrel_piece_kind_text(static_cast<int>(k)), nullptr) << k;
    EXPECT_EQ(tobrel_piece_kind_text(static_cast<int>(k)), names[k]) << k;
  }
  EXPECT_EQ(tobrel_piece_kind_text(static_cast<int>(names.size())), nullptr);
  EXPECT_EQ(tobrel_piece_kind_text(-1), nullptr);
  EXPECT_EQ(TOBREL_PIECE_LINE_END + 1, static_cast<int>(names.size()));
}

// The text is the one without pieces, and the pieces tile it, for every song and options.
TEST(ApiPieces, PiecesTileTheText) {
  for (const auto& [name, song] : songs()) {
    for (const tobrel_options& options : option_sets()) {
      const std::string what = name_of(name, options);
      const Pieced p = pieced(song, &options);
      const Whole want = to_memory(song, &options);
      EXPECT_EQ(p.status, want.status) << what;
      EXPECT_EQ(p.text, want.text) << what;
      expect_tiling(p, what);
    }
  }
}

// The byte each piece names, by its kind: every note and rest a note byte, the rest or the note
// command (and only a rest written "r"), every command the byte of its letter, loops, braces and
// the loop point the events the format says, the pieces around a note the note's byte, heads and
// line ends none.
void expect_named_bytes(const Pieced& p, const std::vector<std::uint8_t>& song,
                        const std::string& what) {
  const auto byte_at = [&song](std::int32_t offset) -> int {
    return offset >= 0 && static_cast<std::size_t>(offset) < song.size() ? song[offset] : -1;
  };
  std::int32_t event = -2;  // the byte the last note, rest, brace close or call named
  // Under a cap the last piece may be cut, and what followed it is gone.
  const std::size_t whole = p.pieces.size() - (p.status == TOBREL_TEXT_LIMIT ? 1 : 0);
  for (std::size_t i = 0; i < whole; ++i) {
    const Piece& piece = p.pieces[i];
    const std::string text = piece_text(p, i);
    std::string at = what;
    at += " piece " + std::to_string(i) + " \"" + text + "\"";
    const int b = byte_at(piece.offset);
    switch (piece.kind) {
      case TOBREL_PIECE_TITLE:
        EXPECT_EQ(text.rfind("#Title", 0), 0U) << at;
        EXPECT_GT(piece.offset, 0) << at;
        break;
      case TOBREL_PIECE_PATTERN_HEAD:
      case TOBREL_PIECE_PART_HEAD:
      case TOBREL_PIECE_LINE_END:
        EXPECT_EQ(piece.offset, NO_BYTE) << at;
        if (piece.kind == TOBREL_PIECE_LINE_END) {
          EXPECT_EQ(text.find_first_not_of('\n'), text.npos) << at;
        } else if (piece.kind == TOBREL_PIECE_PART_HEAD) {
          EXPECT_EQ(text.size(), 2U) << at;
        } else {
          EXPECT_EQ(text.rfind("!!", 0), 0U) << at;
        }
        break;
      case TOBREL_PIECE_NOTE:
      case TOBREL_PIECE_REST:
        EXPECT_TRUE(is_note_byte(static_cast<std::uint8_t>(b)) || b == op::REST || b == op::NOTE)
            << at << " names " << b;
        // A rest is written "r"; a note, a brace group's companion too, by its name.
        EXPECT_EQ(piece.kind == TOBREL_PIECE_REST, text == "r") << at;
        event = piece.offset;
        break;
      case TOBREL_PIECE_COMMAND:
        ASSERT_GE(b, 0) << at;
        if (text[0] == '(' || text[0] == ')') {
          EXPECT_EQ(b, op::OCTAVE_SHIFT) << at;
        } else {
          EXPECT_EQ(text[0], EVENT_BYTES[b].letter) << at << " names " << b;
        }
        break;
      case TOBREL_PIECE_LOOP:
        EXPECT_EQ(b, text[0] == '[' ? op::LOOP_OPEN : op::LOOP_CLOSE) << at;
        break;
      case TOBREL_PIECE_BRACE:
        EXPECT_EQ(b, text[0] == '{' ? op::BRACE_OPEN : op::BRACE_CLOSE) << at;
        if (text[0] == '}') event = piece.offset;
        break;
      case TOBREL_PIECE_PATTERN_CALL:
        EXPECT_TRUE(is_note_byte(static_cast<std::uint8_t>(b))) << at;
        event = piece.offset;
        break;
      case TOBREL_PIECE_LOOP_POINT: {
        // The part's end-with-loop command names this offset.
        bool named = false;
        for (std::size_t k = 0; k + 2 < song.size(); ++k) {
          named = named ||
                  (song[k] == op::END_WITH_LOOP && song[k + 1] + 256 * song[k + 2] == piece.offset);
        }
        EXPECT_TRUE(named) << at;
        break;
      }
      case TOBREL_PIECE_OCTAVE: {
        // Before the note whose octave it gives.
        if (i + 1 == p.pieces.size()) break;
        const Piece& next = p.pieces[i + 1];
        const std::size_t after = next.kind == TOBREL_PIECE_LINE_END ? i + 3 : i + 1;
        if (after >= p.pieces.size()) break;
        EXPECT_EQ(p.pieces[after].offset, piece.offset) << at;
        break;
      }
      default:
        // A length, a tie mark or a bar space after the note, rest, brace close or call.
        EXPECT_EQ(piece.offset, event) << at;
        break;
    }
  }
}

TEST(ApiPieces, EachPieceNamesTheByteThatMadeIt) {
  for (const auto& [name, song] : songs()) {
    for (const tobrel_options& options : option_sets()) {
      const std::string what = name_of(name, options);
      expect_named_bytes(pieced(song, &options), song, what);
    }
  }
}

// Pieces of the demo, in their order among the others: each with its kind, text and offset as
// the format gives them (a title its text's first byte, the loop's close its E5, the brace close
// its EF, the loop point the event there, a length and a tie mark the note's byte).
TEST(ApiPieces, TheDemosPieces) {
  const Pieced p = pieced(demo_song());
  const std::vector<std::tuple<int, std::string, std::int32_t>> want = {
      {TOBREL_PIECE_TITLE, "#Title Demo Song;for tobrel", 136},
      {TOBREL_PIECE_LINE_END, "\n", -1},
      {TOBREL_PIECE_PATTERN_HEAD, "!!ag ", -1},
      {TOBREL_PIECE_COMMAND, "=0", 120},
      {TOBREL_PIECE_OCTAVE, "o2", 123},
      {TOBREL_PIECE_NOTE, "c", 123},
      {TOBREL_PIECE_LENGTH, "8", 123},
      {TOBREL_PIECE_REST, "r", 124},
      {TOBREL_PIECE_PART_HEAD, "A ", -1},
      {TOBREL_PIECE_COMMAND, "T132", 17},
      {TOBREL_PIECE_COMMAND, "E31,12,4,7", 25},
      {TOBREL_PIECE_COMMAND, "_-2", 30},
      {TOBREL_PIECE_LOOP_POINT, " L ", 32},
      {TOBREL_PIECE_OCTAVE, "o4", 33},
      {TOBREL_PIECE_OCTAVE, ">", 35},
      {TOBREL_PIECE_SPACE, " ", 38},
      {TOBREL_PIECE_LINE_END, "\n", -1},
      {TOBREL_PIECE_PART_HEAD, "A ", -1},
      {TOBREL_PIECE_NOTE, "g", 45},
      {TOBREL_PIECE_LENGTH, "2", 45},
      {TOBREL_PIECE_TIE, "&", 45},
      {TOBREL_PIECE_LINE_END, "\n\n", -1},
      {TOBREL_PIECE_COMMAND, "(1", 62},
      {TOBREL_PIECE_LOOP, "[", 64},
      {TOBREL_PIECE_LOOP, "]4", 72},
      {TOBREL_PIECE_LENGTH, "%128", 75},
      {TOBREL_PIECE_LOOP_POINT, " L ", 80},
      {TOBREL_PIECE_PATTERN_CALL, "!ag", 80},
      {TOBREL_PIECE_LENGTH, "4", 80},
      {TOBREL_PIECE_BRACE, "{", 97},
      {TOBREL_PIECE_BRACE, "}", 101},
      {TOBREL_PIECE_LENGTH, "1", 101},
      {TOBREL_PIECE_TIE, "&", 106},
      {TOBREL_PIECE_COMMAND, ":", 117},
  };
  std::size_t found = 0;
  for (std::size_t i = 0; i < p.pieces.size() && found < want.size(); ++i) {
    const auto& [kind, text, offset] = want[found];
    if (p.pieces[i].kind == kind && piece_text(p, i) == text && p.pieces[i].offset == offset) {
      ++found;
    }
  }
  EXPECT_EQ(found, want.size()) << "not found in order: " << std::get<1>(want[found]);
}

// A pass written again from the cache of passes tells the same pieces as the pass walked.
TEST(ApiPieces, ReplayedPassesTellThePiecesOfTheWalk) {
  for (const auto& [name, song] : songs()) {
    for (const tobrel_options& options : option_sets()) {
      const std::string what = name_of(name, options);
      EXPECT_EQ(pieced(song, &options).pieces, plain_pieces(song, options)) << what;
    }
  }
}

// Under a cap the pieces stop with the text: those of the whole text that start before the cap.
TEST(ApiPieces, CappedTextHasThePiecesBeforeTheCap) {
  const std::vector<std::uint8_t> song = typical_song();
  const Pieced whole = pieced(song);
  for (const std::uint64_t cap : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{100},
                                  std::uint64_t{whole.text.size() - 1}}) {
    const tobrel_options options = api_options(78, false, cap);
    const Pieced p = pieced(song, &options);
    EXPECT_EQ(p.status, TOBREL_TEXT_LIMIT) << cap;
    EXPECT_EQ(p.text, whole.text.substr(0, cap)) << cap;
    std::vector<Piece> want;
    for (const Piece& piece : whole.pieces) {
      if (piece.start < cap) want.push_back(piece);
    }
    EXPECT_EQ(p.pieces, want) << cap;
  }
}

// A record of the kept text without the pointer to pieces, as callers compiled before it had
// one: the text, and not a byte written past the record.
TEST(ApiPieces, ARecordWithoutPiecesGetsTheText) {
  const std::vector<std::uint8_t> demo = demo_song();
  constexpr std::size_t FIRST = offsetof(tobrel_text, pieces);
  std::vector<unsigned char> block(sizeof(tobrel_text), 'y');
  tobrel_text first{};
  first.size = FIRST;
  std::memcpy(block.data(), &first, FIRST);
  auto* record = reinterpret_cast<tobrel_text*>(block.data());
  EXPECT_EQ(tobrel_convert_into(demo.data(), demo.size(), nullptr, record, nullptr), TOBREL_OK);
  EXPECT_EQ(std::string(record->data, record->length), to_memory(demo).text);
  EXPECT_EQ(std::vector<unsigned char>(block.begin() + FIRST, block.end()),
            std::vector<unsigned char>(sizeof(tobrel_text) - FIRST, 'y'));
  tobrel_free(record->data);
}

// A record of pieces of a size the library does not know, or with a null array and a capacity,
// is refused with nothing written.
TEST(ApiPieces, WrongPiecesLeaveEveryRecordAlone) {
  const std::vector<std::uint8_t> demo = demo_song();
  KeptPieces kept;
  ASSERT_EQ(kept.convert(demo), TOBREL_OK);
  for (int k = 0; k < 5; ++k) {
    tobrel_pieces pieces = kept.pieces;
    if (k == 0) pieces.size = 0;
    if (k == 1) pieces.size = sizeof pieces - 1;
    if (k == 2) pieces.size = sizeof pieces + 1;
    if (k == 3) pieces.start = nullptr;
    if (k == 4) pieces.kind = nullptr;
    tobrel_text text = kept.text;
    text.pieces = &pieces;
    const tobrel_pieces pieces_before = pieces;
    const tobrel_text text_before = text;
    EXPECT_EQ(tobrel_convert_into(demo.data(), demo.size(), nullptr, &text, nullptr),
              TOBREL_BAD_ARGUMENT)
        << k;
    const auto fields_of = [](const tobrel_pieces& p) {
      return std::make_tuple(p.size, p.start, p.offset, p.kind, p.capacity, p.count);
    };
    const auto text_fields_of = [](const tobrel_text& t) {
      return std::make_tuple(t.size, t.data, t.capacity, t.length, t.pieces);
    };
    EXPECT_EQ(fields_of(pieces), fields_of(pieces_before)) << k;
    EXPECT_EQ(text_fields_of(text), text_fields_of(text_before)) << k;
  }
}

// The arrays grow only when a text has more pieces than they hold, and by little: at most 12
// bytes a piece on a song of many. Converting again takes no memory for them.
TEST(ApiPieces, ArraysAreKeptAndSmall) {
  const std::vector<std::uint8_t> wide = wide_song();
  KeptPieces kept;
  ASSERT_EQ(kept.convert(wide), TOBREL_OK);
  const std::size_t count = kept.pieces.count;
  EXPECT_GT(count, 10000U);
  EXPECT_LE(kept.pieces.capacity * (sizeof(std::uint32_t) + sizeof(std::int32_t) + 1), 12 * count);
  const tobrel_pieces before = kept.pieces;
  ASSERT_EQ(kept.convert(demo_song()), TOBREL_OK);
  ASSERT_EQ(kept.convert(wide), TOBREL_OK);
  EXPECT_EQ(kept.pieces.start, before.start);
  EXPECT_EQ(kept.pieces.capacity, before.capacity);
  EXPECT_EQ(kept.pieces.count, count);
  if (!can_fail_allocations()) return;
  count_allocations(0);
  ASSERT_EQ(kept.convert(wide), TOBREL_OK);
  stop_counting();
  EXPECT_LT(largest_allocation(), count) << "no array is allocated again";
}

// Each allocation of a conversion with pieces fails in its turn: out of memory, no text and no
// pieces, and the arrays as far as they grew are the caller's: the next conversion succeeds.
TEST(ApiPieces, FailedAllocationLeavesTheArraysTheCallers) {
  if (!can_fail_allocations()) GTEST_SKIP() << "needs glibc's allocator, without sanitizers";
  const std::vector<std::uint8_t> song = typical_song();
  const Pieced want = pieced(song);
  std::size_t allocations = 0;
  {
    KeptPieces kept;
    count_allocations(0);
    ASSERT_EQ(kept.convert(song), TOBREL_OK);
    allocations = stop_counting();
  }
  for (std::size_t n = 1; n <= allocations; ++n) {
    KeptPieces kept;
    count_allocations(n);
    const tobrel_status status = kept.convert(song);
    stop_counting();
    EXPECT_EQ(status, TOBREL_NO_MEMORY) << "allocation " << n << " of " << allocations;
    EXPECT_EQ(kept.pieces.count, 0U) << n;
    EXPECT_EQ(kept.text.length, 0U) << n;
    const Pieced again = kept.result(kept.convert(song));
    EXPECT_EQ(again.text, want.text) << n;
    EXPECT_EQ(again.pieces, want.pieces) << n;
  }
}

}  // namespace
}  // namespace tobrel
