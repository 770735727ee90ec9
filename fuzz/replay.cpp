// Converts one fuzzer input file and writes the status, the fault and the document; with --plain,
// without the cache of repeated passes and the guessed loop points, so that the two ways can be
// compared over a corpus. With --time, converts each input given and
// writes the time it took per byte, to find the slowest.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/converter.h"
#include "document/convert_song.h"
#include "fuzz_input.h"

namespace {

std::vector<std::uint8_t> read_input(const char* file_name) {
  std::ifstream in(file_name, std::ios::binary);
  std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (!in.is_open() || input.empty()) {
    std::fprintf(stderr, "%s: cannot read a fuzzer input\n", file_name);
    std::exit(2);
  }
  return input;
}

tobrel::Status convert(const std::vector<std::uint8_t>& input, bool plain, tobrel::Output out,
                       std::string* fault) {
  const tobrel::fuzzing::Options options = tobrel::fuzzing::decode_options(input.front());
  tobrel::Converter c =
      tobrel::make_converter({options.columns, options.ticks}, std::span(input).subspan(1), out,
                             {.replay_passes = !plain, .guess_loop_points = !plain});
  const tobrel::Status status = tobrel::convert_song(c);
  if (fault != nullptr && c.fault.what != nullptr) *fault = tobrel::fault_line(c.fault);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain = argc == 3 && std::string_view(argv[1]) == "--plain";
  const bool timed = argc >= 3 && std::string_view(argv[1]) == "--time";
  if (argc != 2 && !plain && !timed) {
    std::fprintf(stderr, "usage: %s [--plain] FUZZ_INPUT\n       %s --time FUZZ_INPUT...\n",
                 argv[0], argv[0]);
    return 2;
  }
  if (timed) {
    // Nanoseconds per byte of input, converted as the library does, without writing the text.
    for (int i = 2; i < argc; ++i) {
      const std::vector<std::uint8_t> input = read_input(argv[i]);
      const auto start = std::chrono::steady_clock::now();
      convert(input, false, {[](void*, const char*, std::size_t) { return 0; }, nullptr}, nullptr);
      const std::chrono::nanoseconds took = std::chrono::steady_clock::now() - start;
      std::printf("%lld %s\n",
                  static_cast<long long>(took.count()) / static_cast<long long>(input.size()),
                  argv[i]);
    }
    return 0;
  }
  std::string fault = "-";
  const tobrel::Status status =
      convert(read_input(argv[argc - 1]), plain,
              {[](void* /*context*/, const char* bytes, std::size_t size) {
                 return std::fwrite(bytes, 1, size, stdout) == size ? 0 : 1;
               },
               nullptr},
              &fault);
  std::printf("\nstatus %d: %s\n", static_cast<int>(status), fault.c_str());
  return 0;
}
