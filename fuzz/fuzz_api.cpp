// The fuzz target of the public interface: it sees only tobrel.h, as any caller does, and checks
// the header's promises for any song and options: the text in one block, through a write function
// and in a kept block with its pieces, the same each way and each time. The input is laid out as
// for the other target; the options byte's four high bits, which pick no option, choose where a
// write function stops, and the cap on the text.
// A broken promise aborts with a message, which libFuzzer reports like a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "kept_blocks.h"
#include "tobrel/tobrel.h"

namespace {

[[noreturn]] void broken(const char* promise) {
  std::fprintf(stderr, "promise broken: %s\n", promise);
  std::abort();
}

// A record of this layout's size with every other byte set, so that a byte the library leaves
// alone shows.
tobrel_fault unwritten_fault() {
  tobrel_fault fault;
  std::memset(&fault, 0xA5, sizeof fault);
  fault.size = sizeof fault;
  return fault;
}

bool cleared(const tobrel_fault& fault) {
  tobrel_fault zero{};
  zero.size = sizeof zero;
  return std::memcmp(&fault, &zero, sizeof fault) == 0;
}

template <std::size_t N>
bool text_field(const char (&field)[N]) {
  return field[0] != '\0' && std::memchr(field, '\0', N) != nullptr;
}

// Compares what the library writes with the text it gave in one block, as it comes, keeping none
// of it (a text may run to hundreds of megabytes); asks to stop once `stop_at` bytes are in.
struct Writer {
  std::string_view expected;
  std::size_t stop_at = SIZE_MAX;
  std::size_t written = 0;
  bool differs = false;
  bool stopped = false;

  static int take(void* context, const char* bytes, std::size_t size) {
    Writer& w = *static_cast<Writer*>(context);
    if (size == 0) broken("the write function never gets 0 bytes");
    if (w.stopped) broken("no call of the write function after it said stop");
    const std::size_t n = std::min(size, w.stop_at - w.written);
    w.differs = w.differs || n > w.expected.size() - std::min(w.written, w.expected.size()) ||
                std::memcmp(w.expected.data() + w.written, bytes, n) != 0;
    w.written += n;
    w.stopped = w.written == w.stop_at;
    return w.stopped ? 1 : 0;
  }
};

struct Result {
  tobrel_status status;
  tobrel_fault fault;
};

Result through_writer(std::string_view song, const tobrel_options& options, Writer& writer) {
  Result r{TOBREL_OK, unwritten_fault()};
  r.status = tobrel_convert(reinterpret_cast<const unsigned char*>(song.data()), song.size(),
                            &options, Writer::take, &writer, &r.fault);
  return r;
}

// The text of tobrel_convert_to_memory, released with tobrel_free.
struct Block {
  Result result{TOBREL_OK, unwritten_fault()};
  std::unique_ptr<char, decltype(&tobrel_free)> text{nullptr, tobrel_free};
  std::size_t size = 0;
  std::string_view view() const { return {text.get() == nullptr ? "" : text.get(), size}; }
};

void in_memory(std::string_view song, const tobrel_options& options, Block& block) {
  char* text = nullptr;
  block.result.status =
      tobrel_convert_to_memory(reinterpret_cast<const unsigned char*>(song.data()), song.size(),
                               &options, &text, &block.size, &block.result.fault);
  block.text.reset(text);
  if (text == nullptr) {
    if (block.size != 0) broken("no text has no size");
    if (block.result.status == TOBREL_OK || block.result.status == TOBREL_MALFORMED ||
        block.result.status == TOBREL_TEXT_LIMIT) {
      broken("a conversion has a text");
    }
  } else if (text[block.size] != '\0') {
    broken("a zero follows the text");
  }
}

void check_fault(const Result& r) {
  const tobrel_fault& f = r.fault;
  if (r.status == TOBREL_MALFORMED) {
    if (!text_field(f.what) || !text_field(f.where) || !text_field(f.message)) {
      broken("a malformed song's fault says what, where, and the line");
    }
  } else if (!cleared(f)) {
    broken("the fault record is cleared, and filled only for a malformed song");
  }
}

// The pieces of a text, copied out of the kept arrays, which the next conversion writes over.
struct Pieces {
  std::vector<std::uint32_t> start;
  std::vector<std::int32_t> offset;
  std::vector<std::uint8_t> kind;

  Pieces(const tobrel_pieces& p, std::size_t count)
      : start(p.start, p.start + count),
        offset(p.offset, p.offset + count),
        kind(p.kind, p.kind + count) {}
  // Whether `p` holds exactly the first `count` of these pieces.
  bool same(const tobrel_pieces& p, std::size_t count) const {
    const auto n = static_cast<std::ptrdiff_t>(count);
    return count <= start.size() && p.count == count &&
           std::equal(start.begin(), start.begin() + n, p.start) &&
           std::equal(offset.begin(), offset.begin() + n, p.offset) &&
           std::equal(kind.begin(), kind.begin() + n, p.kind);
  }
};

Result into(std::string_view song, const tobrel_options& options, KeptBlocks& kept) {
  Result r{TOBREL_OK, unwritten_fault()};
  r.status = tobrel_convert_into(reinterpret_cast<const unsigned char*>(song.data()), song.size(),
                                 &options, &kept.text, &r.fault);
  return r;
}

// The name of the event that the byte at `offset` of the song begins.
std::string_view event_at(std::string_view song, std::int32_t offset) {
  return tobrel_event_name(static_cast<unsigned char>(song[static_cast<std::size_t>(offset)]),
                           nullptr);
}

bool all_of(std::string_view text, std::string_view chars) {
  return text.find_first_not_of(chars) == std::string_view::npos;
}

constexpr std::string_view DIGITS = "0123456789";

// Whether `text` is written as a piece of kind `kind` is: "#Title" and the title, "!!" and the
// pattern's name, the part's letter and a space, "c" or "d+", "r", "8" or "%48", "&", "o4", ">" or
// "?o4", a command's letter and its numbers, "[" or "]3", "{" or "}", " L ", "!abg", " ", line
// feeds.
bool written_as(int kind, std::string_view text) {
  if (text.empty()) return false;
  const char first = text[0];
  const std::string_view rest = text.substr(1);
  switch (kind) {
    case TOBREL_PIECE_TITLE: return text.substr(0, 6) == "#Title";
    case TOBREL_PIECE_PATTERN_HEAD: return text.substr(0, 2) == "!!" && text.back() == ' ';
    case TOBREL_PIECE_PART_HEAD: return text.size() == 2 && text[1] == ' ';
    case TOBREL_PIECE_NOTE: return first >= 'a' && first <= 'g' && all_of(rest, "+-");
    case TOBREL_PIECE_REST: return text == "r";
    case TOBREL_PIECE_LENGTH: return all_of(first == '%' ? rest : text, DIGITS);
    case TOBREL_PIECE_TIE: return text == "&";
    case TOBREL_PIECE_OCTAVE: return text == ">" || text == "<" || text.find('o') <= 1;
    case TOBREL_PIECE_COMMAND:
      return std::string_view("q_T@VED=Y:v()").find(first) != std::string_view::npos &&
             all_of(rest, "-,0123456789");
    case TOBREL_PIECE_LOOP: return text == "[" || (first == ']' && all_of(rest, DIGITS));
    case TOBREL_PIECE_BRACE: return text == "{" || text == "}";
    case TOBREL_PIECE_LOOP_POINT: return text == " L ";
    case TOBREL_PIECE_PATTERN_CALL:
      return first == '!' && rest.size() >= 2 && all_of(rest, "abcdefghijklmnopqrstuvwxyz");
    case TOBREL_PIECE_SPACE: return text == " ";
    case TOBREL_PIECE_LINE_END: return all_of(text, "\n");
  }
  return false;
}

// The byte a piece of kind `kind` names: none for heads and line ends, and for the pieces of
// events an event's byte, loops and braces their own open or close.
bool names_its_byte(int kind, std::int32_t offset, std::string_view song) {
  switch (kind) {
    case TOBREL_PIECE_PATTERN_HEAD:
    case TOBREL_PIECE_PART_HEAD:
    case TOBREL_PIECE_LINE_END: return offset == -1;
    case TOBREL_PIECE_TITLE: return true;
    case TOBREL_PIECE_LOOP:
      return offset >= 0 &&
             (event_at(song, offset) == "loop_open" || event_at(song, offset) == "loop_close");
    case TOBREL_PIECE_BRACE:
      return offset >= 0 &&
             (event_at(song, offset) == "brace_open" || event_at(song, offset) == "brace_close");
    default: return offset >= 0;
  }
}

// What a kept text and its pieces promise: a zero after the text, arrays that hold the pieces,
// pieces that tile the text from 0, each of a kind the library names, written as that kind is,
// and naming -1 or a byte of the song, the one its kind says. Under a cap the last piece may be
// cut short.
void check_kept(const KeptBlocks& kept, tobrel_status status, std::string_view song) {
  const tobrel_text& t = kept.text;
  const tobrel_pieces& p = kept.pieces;
  if (t.data != nullptr && (t.length >= t.capacity || t.data[t.length] != '\0')) {
    broken("a zero follows the kept text, in its block");
  }
  if (p.count > p.capacity) broken("the pieces' arrays hold the pieces");
  if ((p.count == 0) != (t.length == 0)) broken("the pieces cover the whole text");
  for (std::size_t i = 0; i < p.count; ++i) {
    if (i == 0 ? p.start[0] != 0 : p.start[i] <= p.start[i - 1]) {
      broken("the pieces' starts ascend from 0");
    }
    if (p.start[i] >= t.length) broken("each piece starts within the text");
    const int kind = p.kind[i];
    if (tobrel_piece_kind_text(kind) == nullptr) broken("each piece is of a kind named");
    const std::int32_t offset = p.offset[i];
    if (offset < -1 || (offset >= 0 && static_cast<std::size_t>(offset) >= song.size())) {
      broken("a piece's offset is -1 or in the song");
    }
    if (!names_its_byte(kind, offset, song)) broken("a piece names the byte its kind says");
    const bool last = i + 1 == p.count;
    const std::size_t end = last ? t.length : p.start[i + 1];
    if (!(last && status == TOBREL_TEXT_LIMIT) &&
        !written_as(kind, kept.view().substr(p.start[i], end - p.start[i]))) {
      broken("a piece is written as its kind is");
    }
  }
}

// Every byte begins an event with a name, followed by at most 4 bytes of operands.
void check_event_names(std::string_view song) {
  for (const char byte : song) {
    std::uint32_t operands = UINT32_MAX;
    const char* name = tobrel_event_name(static_cast<unsigned char>(byte), &operands);
    if (name == nullptr || name[0] == '\0' || operands > 4) {
      broken("every byte begins a named event with 0 to 4 bytes of operands");
    }
  }
}

// Whether a conversion capped at `cap` bytes gives what the cap promises, beside the conversion
// of `status` and `text` under a cap far beyond: the text cut there with the text limit's status,
// or, when the cap is not passed, the same text and status. (A cap of 0 is no cap.) The whole
// text of a malformed song is followed by what the stream at fault writes before its fault,
// which may pass the cap: the conversion then ends there, before the fault, with the cap's
// worth of text.
bool capped_as_promised(tobrel_status status, std::string_view text, std::uint64_t cap,
                        tobrel_status capped_status, std::string_view capped_text) {
  if (cap < text.size())
    return capped_status == TOBREL_TEXT_LIMIT && capped_text == text.substr(0, cap);
  if (capped_status == status) return capped_text == text;
  return status == TOBREL_MALFORMED && capped_status == TOBREL_TEXT_LIMIT &&
         capped_text.size() == cap && capped_text.substr(0, text.size()) == text;
}

// Every conversion here is capped, so that the text held in memory, twice at most, stays far
// below the fuzzer's limit on memory; the cap is checked on the way.
constexpr std::uint64_t MAX_COMPARED_TEXT = std::uint64_t{1} << 26;
// Conversions with pieces are capped lower, at more than most songs' texts: each piece is told and
// checked one by one, where the text is copied in blocks, and a song of a few bytes makes
// millions of pieces.
constexpr std::uint64_t MAX_PIECED_TEXT = std::uint64_t{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const tobrel::fuzzing::Options chosen = tobrel::fuzzing::decode_options(data[0]);
  tobrel_options options;
  tobrel_default_options(&options);
  options.columns = chosen.columns;
  options.ticks = chosen.ticks ? 1 : 0;
  options.max_text = MAX_COMPARED_TEXT;
  const std::string_view song(reinterpret_cast<const char*>(data) + 1, size - 1);

  Block whole;
  in_memory(song, options, whole);
  const tobrel_status status = whole.result.status;
  switch (status) {
    case TOBREL_OK:
    case TOBREL_MALFORMED:
    case TOBREL_STOPPED:
    case TOBREL_NO_MEMORY:
    case TOBREL_BAD_ARGUMENT:
    case TOBREL_TEXT_LIMIT: break;
    default: broken("the status is one of the enum's");
  }
  // Memory may run out at any size; the fuzzer's limit on it ends the run first.
  if (status == TOBREL_NO_MEMORY) return 0;
  if (status == TOBREL_STOPPED || status == TOBREL_BAD_ARGUMENT) {
    broken("a song converts, whole, up to its fault or up to the cap");
  }
  if ((status == TOBREL_TEXT_LIMIT) != (whole.size == MAX_COMPARED_TEXT)) {
    broken("the text limit's status comes exactly with a text of the cap's size");
  }
  check_fault(whole.result);
  const std::string_view text = whole.view();

  Writer all;
  all.expected = text;
  const Result written = through_writer(song, options, all);
  if (written.status != status || all.differs || all.written != text.size() ||
      std::memcmp(&written.fault, &whole.result.fault, sizeof written.fault) != 0) {
    broken("both calls give the same status, text and fault record");
  }

  // Into a kept block, with its pieces, under their lower cap; then again into the same block,
  // which holds all it needs and so neither moves nor grows.
  check_event_names(song);
  tobrel_options pieced = options;
  pieced.max_text = MAX_PIECED_TEXT;
  KeptBlocks kept;
  const Result first = into(song, pieced, kept);
  if (!capped_as_promised(status, text, MAX_PIECED_TEXT, first.status, kept.view()) ||
      (first.status == status &&
       std::memcmp(&first.fault, &whole.result.fault, sizeof first.fault) != 0)) {
    broken("a kept block with pieces gets the same status, text and fault record");
  }
  check_fault(first);
  check_kept(kept, first.status, song);
  const std::string told_text(kept.view());
  const Pieces told(kept.pieces, kept.pieces.count);
  const tobrel_text block = kept.text;
  const tobrel_pieces arrays = kept.pieces;
  const Result again = into(song, pieced, kept);
  if (again.status != first.status || kept.view() != told_text ||
      !told.same(kept.pieces, told.start.size()) ||
      std::memcmp(&again.fault, &first.fault, sizeof again.fault) != 0) {
    broken("a song converts into a kept block the same twice");
  }
  if (kept.text.data != block.data || kept.text.capacity != block.capacity ||
      kept.pieces.start != arrays.start || kept.pieces.offset != arrays.offset ||
      kept.pieces.kind != arrays.kind || kept.pieces.capacity != arrays.capacity) {
    broken("a kept block grows only for a text or pieces it cannot hold");
  }

  // Stopped after a share of the text, in fifteenths: at the first call, to after its last byte.
  if (text.empty()) return 0;
  Writer some;
  some.expected = text;
  some.stop_at = text.size() * (data[0] >> 4U) / 15;
  const Result cut = through_writer(song, options, some);
  if (cut.status != TOBREL_STOPPED) broken("a write function that says stop stops the conversion");
  if (some.differs || some.written != some.stop_at) {
    broken("a stopped conversion wrote exactly the text up to the stop");
  }
  check_fault(cut);

  // A cap of that many bytes.
  if (some.stop_at == 0) return 0;
  tobrel_options capped = options;
  capped.max_text = some.stop_at;
  Block limited;
  in_memory(song, capped, limited);
  if (!capped_as_promised(status, text, some.stop_at, limited.result.status, limited.view())) {
    broken("a cap on the text gives exactly its first bytes, and the text limit's status");
  }
  check_fault(limited.result);

  // Under the cap the kept block holds the same text, and of the pieces those that start in it.
  if (some.stop_at > MAX_PIECED_TEXT) return 0;
  const Result capped_into = into(song, capped, kept);
  const auto before_cap = static_cast<std::size_t>(
      std::lower_bound(told.start.begin(), told.start.end(), limited.size) - told.start.begin());
  if (capped_into.status != limited.result.status || kept.view() != limited.view() ||
      std::memcmp(&capped_into.fault, &limited.result.fault, sizeof capped_into.fault) != 0 ||
      !told.same(kept.pieces, before_cap)) {
    broken("under a cap the kept block holds the same text, and the pieces that start in it");
  }
  check_kept(kept, capped_into.status, song);
  return 0;
}
