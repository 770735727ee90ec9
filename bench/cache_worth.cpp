// What the cache of repeated passes costs where it cannot help: the worst songs we can build, the
// benchmark songs, and fuzzer inputs given as files (one options byte, then the song), each
// converted with the cache and without it. Prints a table of the best of a few runs each way and
// whether every song stays within 1.5 times its time without the cache and under 2 s.
//   cache_worth [FUZZ_INPUT...]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench_songs.h"
#include "core/converter.h"
#include "document/convert_song.h"
#include "fuzz_input.h"
#include "nested_calls.h"
#include "song_builder.h"

namespace {

using namespace tobrel;
using namespace tobrel::testing;

struct Input {
  std::string name;
  fuzzing::Options options;
  std::vector<std::uint8_t> song;
};

// A pattern (never wrapped, so that no pass starts where an earlier one did) that calls `prelude`
// first, then four levels of 255 calls over a one-event leaf: the leaf runs until the event limit.
std::vector<std::uint8_t> pattern_of_fresh_passes(int prelude_calls) {
  Song song;
  song.header({}, "patterns").label("p");
  if (prelude_calls > 0) song.call("empty", prelude_calls);
  song.call("1", 255).bytes({0});
  for (int level = 1; level < 4; ++level) {
    song.label(std::to_string(level)).call(std::to_string(level + 1), 255).bytes({0});
  }
  song.label("4").bytes({note(60), 0}).label("empty").bytes({0});
  return song.label("patterns").ref("p").build();
}

// The same calls in a part, whose lines wrap: passes start again where earlier ones did.
std::vector<std::uint8_t> part_of_repeated_passes() {
  return nested_calls(4, {note(60)}).build();
}

std::vector<Input> built_songs() {
  const fuzzing::Options defaults{DEFAULT_COLUMNS, false};
  return {
      {"fresh passes, one early repeat", defaults, pattern_of_fresh_passes(2)},
      {"fresh passes", defaults, pattern_of_fresh_passes(0)},
      {"repeated passes", defaults, part_of_repeated_passes()},
      {"typical (bench/run)", defaults, typical_song()},
      {"heavy (bench/run)", defaults, heavy_song()},
      {"wide (bench/run)", defaults, wide_song()},
  };
}

struct Timing {
  double seconds;
  Status status;
  std::uint64_t events;
};

Timing convert_once(const Input& input, bool replay) {
  Converter c = make_converter({input.options.columns, input.options.ticks}, input.song,
                               {[](void*, const char*, std::size_t) { return 0; }, nullptr},
                               {.replay_passes = replay, .guess_loop_points = true});
  const auto start = std::chrono::steady_clock::now();
  const Status status = convert_song(c);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), status, c.events};
}

// The best of runs for a third of a second, at least five and at most a thousand: the machine's
// other work only ever adds time.
Timing best_of_runs(const Input& input, bool replay) {
  Timing best = convert_once(input, replay);
  double spent = best.seconds;
  for (int run = 1; run < 1000 && (run < 5 || spent < 0.3); ++run) {
    const Timing t = convert_once(input, replay);
    spent += t.seconds;
    if (t.seconds < best.seconds) best = t;
  }
  return best;
}

const char* status_name(Status status) {
  switch (status) {
    case Status::ok: return "ok";
    case Status::malformed: return "malformed";
    case Status::stopped: return "stopped";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Input> inputs = built_songs();
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
      std::fprintf(stderr, "%s: cannot read a fuzzer input\n", argv[i]);
      return 2;
    }
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    const fuzzing::Options options = fuzzing::decode_options(bytes.front());
    inputs.push_back({std::move(name), options, {bytes.begin() + 1, bytes.end()}});
  }

  std::printf("%-32s %7s %10s %11s %12s %12s %7s\n", "song", "bytes", "status", "events",
              "cache ms", "no cache ms", "ratio");
  bool met = true;
  for (const Input& input : inputs) {
    const Timing with = best_of_runs(input, true);
    const Timing without = best_of_runs(input, false);
    const double ratio = with.seconds / without.seconds;
    std::printf("%-32.32s %7zu %10s %11llu %12.3f %12.3f %7.2f\n", input.name.c_str(),
                input.song.size(), status_name(with.status),
                static_cast<unsigned long long>(with.events), with.seconds * 1e3,
                without.seconds * 1e3, ratio);
    if (ratio > 1.5 || with.seconds > 2.0) met = false;
  }
  std::printf("%s\n", met ? "goal met: every song within 1.5 times its time without the cache, "
                            "under 2 s"
                          : "goal MISSED");
  return met ? 0 : 1;
}
