// The C interface. Every call builds its own working record on the stack, so calls share nothing
// and may run in any number of threads; no exception leaves a call.
#include "tobrel/tobrel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/converter.h"
#include "document/convert_song.h"

namespace {

using tobrel::Converter;
using tobrel::Status;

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

tobrel_status public_status(Status status) {
  switch (status) {
    case Status::ok: return TOBREL_OK;
    case Status::malformed: return TOBREL_MALFORMED;
    case Status::stopped: return TOBREL_STOPPED;
  }
  return TOBREL_STOPPED;
}

// The text of tobrel_convert_to_memory, grown as it comes.
struct Block {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// Returns nonzero, stopping the conversion, when memory runs out.
int append_to_block(void* context, const char* bytes, std::size_t size) {
  Block& block = *static_cast<Block*>(context);
  if (block.capacity - block.size < size) {
    std::size_t capacity = std::max<std::size_t>(block.capacity, 4096);
    while (capacity - block.size < size) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(block.data, capacity));
    if (grown == nullptr) return 1;
    block.data = grown;
    block.capacity = capacity;
  }
  std::memcpy(block.data + block.size, bytes, size);
  block.size += size;
  return 0;
}

}  // namespace

extern "C" {

const char* tobrel_version(void) {
  return TOBREL_VERSION;
}

void tobrel_default_options(tobrel_options* options) {
  if (options == nullptr) return;
  options->columns = tobrel::DEFAULT_COLUMNS;
  options->ticks = 0;
}

tobrel_status tobrel_convert(const unsigned char* song, size_t size, const tobrel_options* options,
                             tobrel_write_fn write, void* context, tobrel_fault* fault) {
  // A size past the largest array is a mistake of the caller's (a -1, say), not a song.
  if (write == nullptr || (song == nullptr && size > 0) ||
      size > static_cast<std::size_t>(PTRDIFF_MAX)) {
    return TOBREL_BAD_ARGUMENT;
  }
  if (fault != nullptr) *fault = tobrel_fault{};
  tobrel_options chosen;
  tobrel_default_options(&chosen);
  if (options != nullptr) chosen = *options;
  try {
    Converter c;
    c.columns = chosen.columns;
    c.ticks = chosen.ticks != 0;
    c.image = {song, size};
    c.out = {write, context};
    const Status status = tobrel::convert_song(c);
    if (status == Status::malformed && fault != nullptr) fill_fault(*fault, c.fault);
    return public_status(status);
  } catch (...) {
    // What the standard library throws here is about memory: std::bad_alloc, or std::length_error
    // for a container that could never be allocated.
    return TOBREL_NO_MEMORY;
  }
}

tobrel_status tobrel_convert_to_memory(const unsigned char* song, size_t size,
                                       const tobrel_options* options, char** text,
                                       size_t* text_size, tobrel_fault* fault) {
  if (text == nullptr || text_size == nullptr) return TOBREL_BAD_ARGUMENT;
  *text = nullptr;
  *text_size = 0;
  Block block;
  const tobrel_status status = tobrel_convert(song, size, options, append_to_block, &block, fault);
  if (status == TOBREL_BAD_ARGUMENT) return status;
  // Memory ran out in the conversion, or in append_to_block, the only one to stop it: no text. The
  // closing zero is not counted in the size.
  if (status == TOBREL_NO_MEMORY || status == TOBREL_STOPPED ||
      append_to_block(&block, "", 1) != 0) {
    std::free(block.data);
    return TOBREL_NO_MEMORY;
  }
  *text = block.data;
  *text_size = block.size - 1;
  return status;
}

void tobrel_free(char* text) {
  std::free(text);
}

}  // extern "C"
