// The C interface. Every call builds its own working record on the stack, so calls share nothing
// and may run in any number of threads; no exception leaves a call.
#include "tobrel/tobrel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "api/sized_record.h"
#include "core/converter.h"
#include "document/convert_song.h"
#include "translate/event_bytes.h"

namespace {

using tobrel::Converter;
using tobrel::Status;

// The options and the fault as they came in 2.0 end with these fields: a caller's record is no
// shorter.
constexpr std::size_t OPTIONS_2_0 = offsetof(tobrel_options, max_text) + sizeof(std::uint64_t);
constexpr std::size_t FAULT_2_0 = offsetof(tobrel_fault, message) + sizeof(tobrel_fault::message);
// The kept text's record as it first came, in 2.1, without its pieces; the pieces' record came
// in 2.1 as it is.
constexpr std::size_t TEXT_FIRST = offsetof(tobrel_text, length) + sizeof(std::size_t);
constexpr std::size_t PIECES_FIRST = sizeof(tobrel_pieces);

constexpr std::array<const char*, tobrel::PIECE_KIND_COUNT> PIECE_KIND_NAMES = {
    "title",  "pattern-head", "part-head",    "note",    "rest",
    "length", "tie",          "octave",       "command", "loop",
    "brace",  "loop-point",   "pattern-call", "space",   "line-end"};
static_assert(static_cast<int>(tobrel::PieceKind::line_end) == TOBREL_PIECE_LINE_END &&
              static_cast<int>(tobrel::PieceKind::note) == TOBREL_PIECE_NOTE);

// tobrel_event_name hands out the table's names as C strings: each must end where its view does.
constexpr bool names_end_in_zero() {
  for (const tobrel::EventByte& event : tobrel::EVENT_BYTES) {
    if (event.name.empty() || event.name.data()[event.name.size()] != '\0') return false;
  }
  return true;
}
static_assert(names_end_in_zero());

// Copies `text` into a fixed field, cut to fit, zero-terminated.
template <std::size_t N>
void copy_text(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void fill_fault(tobrel_fault& out, const tobrel::Fault& fault) {
  copy_text(out.what, fault.what);
  copy_text(out.where, fault.where);
  out.offset = fault.offset;
  copy_text(out.message, tobrel::fault_line(fault));
}

tobrel_status public_status(Status status, const tobrel::Output& out) {
  switch (status) {
    case Status::ok: return TOBREL_OK;
    case Status::malformed: return TOBREL_MALFORMED;
    case Status::stopped: return out.capped ? TOBREL_TEXT_LIMIT : TOBREL_STOPPED;
  }
  return TOBREL_STOPPED;
}

tobrel_status convert_with(const unsigned char* song, size_t size, const tobrel_options& options,
                           tobrel::Output out, tobrel_fault& fault, tobrel::PieceLog* pieces) {
  try {
    if (options.max_text != 0) out.room = options.max_text;
    if (pieces != nullptr) {
      out.room = std::min(out.room, tobrel::MAX_PIECED_TEXT);
      pieces->room_at_start = out.room;
    }
    Converter c = tobrel::make_converter({options.columns, options.ticks != 0}, {song, size}, out);
    c.stream.pieces = pieces;
    const Status status = tobrel::convert_song(c);
    if (status == Status::malformed) fill_fault(fault, c.fault);
    return public_status(status, c.out);
  } catch (...) {
    // What the standard library throws here is about memory: std::bad_alloc, or std::length_error
    // for a container that could never be allocated.
    return TOBREL_NO_MEMORY;
  }
}

// The first block a text takes: a page, more than most songs' texts.
constexpr std::size_t FIRST_BLOCK = 4096;

// Room in the block for `extra` more bytes of text, grown by doubling so that a long text is
// moved only a few times. Returns false, the block unchanged, when memory runs out.
bool reserve_text(tobrel_text& text, std::size_t extra) {
  if (extra <= text.capacity - text.length) return true;
  if (extra > SIZE_MAX - text.length) return false;
  const std::size_t needed = text.length + extra;
  std::size_t capacity = std::max(text.capacity, FIRST_BLOCK);
  while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
  char* grown = static_cast<char*>(std::realloc(text.data, capacity));
  if (grown == nullptr) return false;
  text.data = grown;
  text.capacity = capacity;
  return true;
}

// The write function of tobrel_convert_into. Returns nonzero, stopping the conversion, when
// memory runs out.
int append_to_text(void* context, const char* bytes, std::size_t size) {
  tobrel_text& text = *static_cast<tobrel_text*>(context);
  if (!reserve_text(text, size)) return 1;
  std::memcpy(text.data + text.length, bytes, size);
  text.length += size;
  return 0;
}

// Whether the song and the records are ones the library can take; `chosen` is then the options.
// A size past the largest array is a mistake of the caller's (a -1, say), not a song.
bool arguments_known(const unsigned char* song, size_t size, const tobrel_options* options,
                     const tobrel_fault* fault, tobrel_options& chosen) {
  if ((song == nullptr && size > 0) || size > static_cast<std::size_t>(PTRDIFF_MAX)) return false;
  tobrel_default_options(&chosen);
  if (options != nullptr && !tobrel::read_record(options, OPTIONS_2_0, chosen)) return false;
  return fault == nullptr ||
         tobrel::known_size(tobrel::record_size(fault), FAULT_2_0, sizeof(tobrel_fault));
}

tobrel_status convert_checked(const unsigned char* song, size_t size, const tobrel_options& options,
                              tobrel::Output out, tobrel_fault* fault, tobrel::PieceLog* pieces) {
  tobrel_fault found{};
  const tobrel_status status = convert_with(song, size, options, out, found, pieces);
  if (fault != nullptr) tobrel::write_record(fault, found);
  return status;
}

// The caller's arrays of pieces, or false for a record the library cannot take.
bool read_pieces(const tobrel_pieces* given, tobrel_pieces& pieces) {
  if (!tobrel::read_record(given, PIECES_FIRST, pieces)) return false;
  const bool all = pieces.start != nullptr && pieces.offset != nullptr && pieces.kind != nullptr;
  return pieces.capacity == 0 || all;
}

// The pieces told that lie within the text's `length` bytes: those of a stream never handed
// over (its walk met a fault) start at its end or after.
std::size_t pieces_within(const tobrel::PieceLog& log, std::size_t length) {
  const tobrel::PieceArrays& a = log.arrays;
  const std::uint32_t* begin = a.start;
  const std::uint32_t* end = begin + a.count;
  return static_cast<std::size_t>(std::lower_bound(begin, end, length) - begin);
}

}  // namespace

extern "C" {

const char* tobrel_version(void) {
  return TOBREL_VERSION;
}

const char* tobrel_status_text(tobrel_status status) {
  // A C caller may pass any int. Its bits are read as the integer they are: read as the enum,
  // whose range in C++ holds only the named statuses, another value would be undefined.
  std::underlying_type_t<tobrel_status> value = 0;
  std::memcpy(&value, &status, sizeof value);
  switch (value) {
    case TOBREL_OK: return "converted";
    case TOBREL_MALFORMED: return "malformed";
    case TOBREL_STOPPED: return "stopped by the write function";
    case TOBREL_NO_MEMORY: return "out of memory";
    case TOBREL_BAD_ARGUMENT: return "bad argument";
    case TOBREL_TEXT_LIMIT: return "text limit reached";
  }
  return "unknown status";
}

const char* tobrel_event_name(unsigned char byte, uint32_t* operand_size) {
  const tobrel::EventByte& event = tobrel::EVENT_BYTES[byte];
  if (operand_size != nullptr) *operand_size = tobrel::operand_size(event.operands);
  return event.name.data();
}

void tobrel_default_options(tobrel_options* options) {
  if (options == nullptr) return;
  *options = tobrel_options{};
  options->size = sizeof(tobrel_options);
  options->columns = tobrel::DEFAULT_COLUMNS;
}

tobrel_status tobrel_convert(const unsigned char* song, size_t size, const tobrel_options* options,
                             tobrel_write_fn write, void* context, tobrel_fault* fault) {
  tobrel_options chosen;
  if (write == nullptr || !arguments_known(song, size, options, fault, chosen)) {
    return TOBREL_BAD_ARGUMENT;
  }
  return convert_checked(song, size, chosen, {write, context}, fault, nullptr);
}

tobrel_status tobrel_convert_to_memory(const unsigned char* song, size_t size,
                                       const tobrel_options* options, char** text,
                                       size_t* text_size, tobrel_fault* fault) {
  if (text == nullptr || text_size == nullptr) return TOBREL_BAD_ARGUMENT;
  *text = nullptr;
  *text_size = 0;
  tobrel_text block{};
  block.size = sizeof block;
  const tobrel_status status = tobrel_convert_into(song, size, options, &block, fault);
  if (status == TOBREL_NO_MEMORY) tobrel_free(block.data);
  if (status == TOBREL_NO_MEMORY || status == TOBREL_BAD_ARGUMENT) return status;
  *text = block.data;
  *text_size = block.length;
  return status;
}

tobrel_status tobrel_convert_into(const unsigned char* song, size_t size,
                                  const tobrel_options* options, tobrel_text* text,
                                  tobrel_fault* fault) {
  tobrel_text kept{};
  tobrel_pieces pieces{};
  tobrel_options chosen;
  // A size between the two layouts would hold a part of the pointer to the pieces.
  if (text == nullptr ||
      (tobrel::record_size(text) != TEXT_FIRST && tobrel::record_size(text) != sizeof kept) ||
      !tobrel::read_record(text, TEXT_FIRST, kept) || (kept.data == nullptr && kept.capacity > 0) ||
      (kept.pieces != nullptr && !read_pieces(kept.pieces, pieces)) ||
      !arguments_known(song, size, options, fault, chosen)) {
    return TOBREL_BAD_ARGUMENT;
  }
  kept.length = 0;
  tobrel::PieceLog log;
  log.arrays = {pieces.start, pieces.offset, pieces.kind, pieces.capacity, 0};
  const tobrel_status status = convert_checked(song, size, chosen, {append_to_text, &kept}, fault,
                                               kept.pieces != nullptr ? &log : nullptr);
  // Memory ran out in the conversion, or in append_to_text, the only one to stop it: no text. The
  // closing zero is not counted in the length.
  const bool whole =
      status != TOBREL_NO_MEMORY && status != TOBREL_STOPPED && append_to_text(&kept, "", 1) == 0;
  kept.length = whole ? kept.length - 1 : 0;
  if (kept.pieces != nullptr) {
    pieces.start = log.arrays.start;
    pieces.offset = log.arrays.offset;
    pieces.kind = log.arrays.kind;
    pieces.capacity = log.arrays.capacity;
    pieces.count = whole ? pieces_within(log, kept.length) : 0;
    tobrel::write_record(kept.pieces, pieces);
  }
  tobrel::write_record(text, kept);
  return whole ? status : TOBREL_NO_MEMORY;
}

const char* tobrel_piece_kind_text(int kind) {
  return kind >= 0 && kind < tobrel::PIECE_KIND_COUNT
             ? PIECE_KIND_NAMES[static_cast<std::size_t>(kind)]
             : nullptr;
}

void tobrel_free(char* text) {
  std::free(text);
}

}  // extern "C"
