// Converts one fuzzer input file and writes the status, the fault and the document; with --plain,
// without the cache of repeated passes, the quick path of notes and the guessed loop points, so
// that the two ways can be compared over a corpus.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "core/converter.h"
#include "document/convert_song.h"
#include "fuzz_input.h"

int main(int argc, char** argv) {
  const bool plain = argc == 3 && std::string_view(argv[1]) == "--plain";
  if (argc != 2 && !plain) {
    std::fprintf(stderr, "usage: %s [--plain] FUZZ_INPUT\n", argv[0]);
    return 2;
  }
  const char* file_name = argv[argc - 1];
  std::ifstream in(file_name, std::ios::binary);
  const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (!in.is_open() || input.empty()) {
    std::fprintf(stderr, "%s: cannot read a fuzzer input\n", file_name);
    return 2;
  }
  const tobrel::fuzzing::Options options = tobrel::fuzzing::decode_options(input.front());
  tobrel::Converter c;
  c.columns = options.columns;
  c.ticks = options.ticks;
  c.replay_passes = !plain;
  c.quick_events = !plain;
  c.guess_loop_points = !plain;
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
