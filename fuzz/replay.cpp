// Converts one fuzzer input file and writes the status, the fault and the document. Built twice,
// with and without the cache of repeated passes, so that the two can be compared over a corpus.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "core/converter.h"
#include "document/convert_song.h"
#include "fuzz_input.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FUZZ_INPUT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (!in.is_open() || input.empty()) {
    std::fprintf(stderr, "%s: cannot read a fuzzer input\n", argv[1]);
    return 2;
  }
  const tobrel::fuzzing::Options options = tobrel::fuzzing::decode_options(input.front());
  tobrel::Converter c;
  c.columns = options.columns;
  c.ticks = options.ticks;
  c.image = std::span(input).subspan(1);
  c.out = {[](void* /*context*/, const char* bytes, std::size_t size) {
             return std::fwrite(bytes, 1, size, stdout) == size ? 0 : 1;
           },
           nullptr};
  const tobrel::Status status = tobrel::convert_song(c);
  std::printf("\nstatus %d: %s\n", static_cast<int>(status),
              c.fault.what != nullptr ? tobrel::fault_line(c.fault).c_str() : "-");
  return 0;
}
