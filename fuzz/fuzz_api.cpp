// The fuzz target of the public interface: it sees only tobrel.h, as any caller does, and checks
// the header's promises for any song and options. The input is laid out as for the other target;
// the options byte's four high bits, which pick no option, choose where a write function stops,
// and the cap on the text.
// A broken promise aborts with a message, which libFuzzer reports like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Keeps what the library writes until `stop_at` bytes are in, then asks it to stop.
struct Writer {
  std::size_t stop_at = SIZE_MAX;
  std::string text;
  bool stopped = false;

  static int take(void* context, const char* bytes, std::size_t size) {
    Writer& w = *static_cast<Writer*>(context);
    if (size == 0) broken("the write function never gets 0 bytes");
    if (w.stopped) broken("no call of the write function after it said stop");
    const std::size_t room = w.stop_at - w.text.size();
    w.text.append(bytes, size < room ? size : room);
    w.stopped = w.text.size() == w.stop_at;
    return w.stopped ? 1 : 0;
  }
};

struct Result {
  tobrel_status status;
  std::string text;
  tobrel_fault fault;
};

Result by_pieces(std::string_view song, const tobrel_options& options, Writer& writer) {
  Result r{TOBREL_OK, {}, unwritten_fault()};
  r.status = tobrel_convert(reinterpret_cast<const unsigned char*>(song.data()), song.size(),
                            &options, Writer::take, &writer, &r.fault);
  r.text = writer.text;
  return r;
}

Result in_memory(std::string_view song, const tobrel_options& options) {
  Result r{TOBREL_OK, {}, unwritten_fault()};
  char* text = nullptr;
  std::size_t size = 0;
  r.status = tobrel_convert_to_memory(reinterpret_cast<const unsigned char*>(song.data()),
                                      song.size(), &options, &text, &size, &r.fault);
  if (text == nullptr) {
    if (size != 0) broken("no text has no size");
    if (r.status == TOBREL_OK || r.status == TOBREL_MALFORMED) broken("a conversion has a text");
  } else {
    if (text[size] != '\0') broken("a zero follows the text");
    r.text.assign(text, size);
  }
  tobrel_free(text);
  return r;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const tobrel::fuzzing::Options chosen = tobrel::fuzzing::decode_options(data[0]);
  tobrel_options options;
  tobrel_default_options(&options);
  options.columns = chosen.columns;
  options.ticks = chosen.ticks ? 1 : 0;
  const std::string_view song(reinterpret_cast<const char*>(data) + 1, size - 1);

  Writer all;
  const Result whole = by_pieces(song, options, all);
  switch (whole.status) {
    case TOBREL_OK:
    case TOBREL_MALFORMED:
    case TOBREL_STOPPED:
    case TOBREL_NO_MEMORY:
    case TOBREL_BAD_ARGUMENT:
    case TOBREL_TEXT_LIMIT: break;
    default: broken("the status is one of the enum's");
  }
  if (whole.status == TOBREL_STOPPED || whole.status == TOBREL_BAD_ARGUMENT ||
      whole.status == TOBREL_TEXT_LIMIT) {
    broken("a song converts, whole or up to its fault");
  }
  check_fault(whole);

  const Result block = in_memory(song, options);
  if (block.status != whole.status || block.text != whole.text ||
      std::memcmp(&block.fault, &whole.fault, sizeof block.fault) != 0) {
    broken("both calls give the same status, text and fault record");
  }

  // Stopped after a share of the text, in fifteenths: at the first call, to after its last byte.
  if (whole.text.empty()) return 0;
  Writer some;
  some.stop_at = whole.text.size() * (data[0] >> 4U) / 15;
  const Result cut = by_pieces(song, options, some);
  if (cut.status != TOBREL_STOPPED) broken("a write function that says stop stops the conversion");
  if (whole.text.compare(0, cut.text.size(), cut.text) != 0 || cut.text.size() != some.stop_at) {
    broken("a stopped conversion wrote exactly the text up to the stop");
  }
  check_fault(cut);

  // A cap of that many bytes: the text cut there, unless it is the whole text. (A cap of 0 is no
  // cap.)
  if (some.stop_at == 0) return 0;
  tobrel_options capped = options;
  capped.max_text = some.stop_at;
  const Result limited = in_memory(song, capped);
  const bool cut_off = some.stop_at < whole.text.size();
  if (limited.status != (cut_off ? TOBREL_TEXT_LIMIT : whole.status) ||
      limited.text != whole.text.substr(0, some.stop_at)) {
    broken("a cap on the text gives exactly its first bytes, and the text limit's status");
  }
  check_fault(limited);
  return 0;
}
