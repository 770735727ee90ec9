// The fuzz target of the public interface: it sees only tobrel.h, as any caller does, and checks
// the header's promises for any song and options. The input is laid out as for the other target;
// the options byte's four high bits, which pick no option, choose where a write function stops,
// and the cap on the text.
// A broken promise aborts with a message, which libFuzzer reports like a crash.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_input.h"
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

Result by_pieces(std::string_view song, const tobrel_options& options, Writer& writer) {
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

// Every conversion here is capped, so that the text held in memory, twice at most, stays far
// below the fuzzer's limit on memory; the cap is checked on the way.
constexpr std::uint64_t MAX_COMPARED_TEXT = std::uint64_t{1} << 26;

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
  const Result pieces = by_pieces(song, options, all);
  if (pieces.status != status || all.differs || all.written != text.size() ||
      std::memcmp(&pieces.fault, &whole.result.fault, sizeof pieces.fault) != 0) {
    broken("both calls give the same status, text and fault record");
  }

  // Stopped after a share of the text, in fifteenths: at the first call, to after its last byte.
  if (text.empty()) return 0;
  Writer some;
  some.expected = text;
  some.stop_at = text.size() * (data[0] >> 4U) / 15;
  const Result cut = by_pieces(song, options, some);
  if (cut.status != TOBREL_STOPPED) broken("a write function that says stop stops the conversion");
  if (some.differs || some.written != some.stop_at) {
    broken("a stopped conversion wrote exactly the text up to the stop");
  }
  check_fault(cut);

  // A cap of that many bytes: the text cut there, unless it is the whole text. (A cap of 0 is no
  // cap.) The whole text of a malformed song is followed by what the stream at fault writes
  // before its fault, which may pass the cap: the conversion then ends there, before the fault.
  if (some.stop_at == 0) return 0;
  tobrel_options capped = options;
  capped.max_text = some.stop_at;
  Block limited;
  in_memory(song, capped, limited);
  const bool cut_off = some.stop_at < text.size();
  const tobrel_status capped_status = limited.result.status;
  const bool passed_before_fault =
      !cut_off && status == TOBREL_MALFORMED && capped_status == TOBREL_TEXT_LIMIT;
  if ((capped_status != (cut_off ? TOBREL_TEXT_LIMIT : status) && !passed_before_fault) ||
      limited.view() != text.substr(0, some.stop_at)) {
    broken("a cap on the text gives exactly its first bytes, and the text limit's status");
  }
  check_fault(limited.result);
  return 0;
}
