// Converts one fuzzer input file and writes the document, the status, the fault and a digest of
// the text's pieces; with --plain, without the cache of repeated passes and the guessed loop
// points, so that the two ways can be compared over a corpus. With --time, converts each input
// given, without pieces, and writes the time it took per byte, to find the slowest.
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
#include "core/piece_log.h"
#include "document/convert_song.h"
#include "fuzz_input.h"

namespace {

// The pieces that start within the text's `length` bytes, as a count and an FNV-1a digest of their
// starts, offsets and kinds: a text of hundreds of megabytes has more pieces than are worth
// printing. Releases the arrays.
std::string pieces_digest(tobrel::PieceLog& log, std::uint64_t length) {
  std::uint64_t digest = 14695981039346656037ULL;
  const auto mix = [&digest](std::uint64_t value) { digest = (digest ^ value) * 1099511628211ULL; };
  const tobrel::PieceArrays& a = log.arrays;
  std::size_t count = 0;
  for (; count < a.count && a.start[count] < length; ++count) {
    mix(a.start[count]);
    mix(static_cast<std::uint32_t>(a.offset[count]));
    mix(a.kind[count]);
  }
  std::free(a.start);
  std::free(a.offset);
  std::free(a.kind);
  return std::to_string(count) + " " + std::to_string(digest);
}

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

// Converts as the library does, or the plain way; tells the pieces into `pieces` when given.
tobrel::Status convert(const std::vector<std::uint8_t>& input, bool plain, tobrel::Output out,
                       std::string* fault, tobrel::PieceLog* pieces = nullptr) {
  const tobrel::fuzzing::Options options = tobrel::fuzzing::decode_options(input.front());
  if (pieces != nullptr) {
    // As the library caps a text with pieces: their starts are 32 bits wide.
    out.room = tobrel::MAX_PIECED_TEXT;
    pieces->room_at_start = out.room;
  }
  tobrel::Converter c =
      tobrel::make_converter({options.columns, options.ticks}, std::span(input).subspan(1), out,
                             {.replay_passes = !plain, .guess_loop_points = !plain});
  c.stream.pieces = pieces;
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
  std::uint64_t length = 0;
  tobrel::PieceLog pieces;
  const tobrel::Status status =
      convert(read_input(argv[argc - 1]), plain,
              {[](void* context, const char* bytes, std::size_t size) {
                 *static_cast<std::uint64_t*>(context) += size;
                 return std::fwrite(bytes, 1, size, stdout) == size ? 0 : 1;
               },
               &length},
              &fault, &pieces);
  std::printf("\nstatus %d: %s\npieces %s\n", static_cast<int>(status), fault.c_str(),
              pieces_digest(pieces, length).c_str());
  return 0;
}
