// What the cache of repeated passes costs where it cannot help: the worst songs we can build, the
// benchmark songs, and fuzzer inputs given as files (one options byte, then the song), each
// converted with the cache and without it. Prints a table of the best of a few runs each way and
// whether every song stays within 1.5 times its time without the cache, and under 2 s where the
// walk without it is. `--write DIR` writes the songs it builds, but the benchmark songs, as fuzzer
// inputs named after them (bench/worst/ holds them, and the fuzz script seeds from there); given
// again as files, they are not timed twice.
//   cache_worth [FUZZ_INPUT...]
//   cache_worth --write DIR
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "aimed_passes.h"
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

// Lines as wide as the widest of the fuzzer's options, which the lines of the parts below never
// reach: a part's passes each start further along the line than the ones before them, as long as
// no call ends between them.
constexpr std::int32_t WIDE = fuzzing::COLUMNS.back();

// A part that calls `prelude` first, then each of 4000 one-event streams 255 times: on a wide line
// not one of those passes is replayed.
std::vector<std::uint8_t> part_of_fresh_passes(int prelude_calls) {
  constexpr int LEAVES = 4000;
  Song song;
  song.header({"A"}).label("A");
  if (prelude_calls > 0) song.call("empty", prelude_calls);
  for (int leaf = 0; leaf < LEAVES; ++leaf) song.call("leaf" + std::to_string(leaf), 255);
  song.bytes({0}).label("empty").bytes({0});
  for (int leaf = 0; leaf < LEAVES; ++leaf) {
    song.label("leaf" + std::to_string(leaf)).bytes({note(60), 0});
  }
  return song.build();
}

// A pattern of four levels of 255 calls over a one-event leaf: the leaf runs until the event
// limit, each pass further along the pattern's line, which the column of the cache's key leaves
// out.
std::vector<std::uint8_t> pattern_of_nested_calls() {
  Song song;
  song.header({}, "patterns").label("p").call("1", 255).bytes({0});
  for (int level = 1; level < 4; ++level) {
    song.label(std::to_string(level)).call(std::to_string(level + 1), 255).bytes({0});
  }
  song.label("4").bytes({note(60), 0});
  return song.label("patterns").ref("p").build();
}

// The same calls in a part, whose lines wrap: passes start again where earlier ones did.
std::vector<std::uint8_t> part_of_repeated_passes() {
  return nested_calls(4, {note(60)}).build();
}

// One stream that makes 16 calls of 255 passes over a leaf of `leaf` (ended by the terminator,
// an event too), and as many pattern-table entries naming it as the file has room for: every
// pass is short, and each entry's walk starts the cache anew.
std::vector<std::uint8_t> many_entries(std::initializer_list<int> leaf) {
  constexpr std::size_t FILE_SIZE = 65476;
  Song song;
  song.header({}, "table").label("stream");
  for (int call = 0; call < 16; ++call) song.call("leaf", 255);
  song.bytes({0}).label("leaf").bytes(leaf).bytes({0}).label("table");
  while (song.size() + 2 <= FILE_SIZE) song.ref("stream");
  return song.build();
}

// A part of wide lines whose stream alternates cheap replays, which earn the
// cache its credit, with bursts of passes that are never replayed, which spend it: in each of 48
// rounds, a length of its own, 255 calls of a stream of 64 envelopes (each call after the line
// break of the one before, so all but the first are replayed), then 8 streams of one note, each
// called 255 times.
std::vector<std::uint8_t> part_of_alternating_phases() {
  constexpr int ROUNDS = 48;
  constexpr int LEAVES = 8;
  Song song;
  song.header({"A"}).label("A");
  for (int round = 0; round < ROUNDS; ++round) {
    song.bytes({round + 1});
    for (int call = 0; call < 255; ++call) song.call("notes", 1);
    for (int leaf = 0; leaf < LEAVES; ++leaf) song.call("leaf" + std::to_string(leaf), 255);
  }
  song.bytes({0}).label("notes");
  for (int k = 0; k < 64; ++k) song.bytes({note(60 + k % 12)});
  song.bytes({0});
  for (int leaf = 0; leaf < LEAVES; ++leaf) {
    song.label("leaf" + std::to_string(leaf)).bytes({note(60), 0});
  }
  return song.build();
}

// The sizes of the song of aimed passes (bench/aimed_passes.h): as many rounds of lookups as the
// file holds after 10,000 aimed keys, and a small form.
constexpr std::size_t AIMED_KEYS = 10000;
constexpr std::size_t AIMED_KEYS_SMALL = 3000;
constexpr std::size_t ROUNDS_SMALL = 20;

std::vector<Input> built_songs() {
  const fuzzing::Options defaults{DEFAULT_COLUMNS, false};
  const fuzzing::Options wide{WIDE, false};
  return {
      {"fresh passes, one early repeat", wide, part_of_fresh_passes(2)},
      {"fresh passes", wide, part_of_fresh_passes(0)},
      {"nested calls in a pattern", defaults, pattern_of_nested_calls()},
      {"repeated passes", defaults, part_of_repeated_passes()},
      {"many entries, 2-event leaf", defaults, many_entries({0x80})},
      {"many entries, 3-event leaf", defaults, many_entries({0x80, 0x80})},
      {"alternating phases", wide, part_of_alternating_phases()},
      {"aimed passes", defaults, aimed_passes_song(AIMED_KEYS, SIZE_MAX)},
      {"aimed passes, small", defaults, aimed_passes_song(AIMED_KEYS_SMALL, ROUNDS_SMALL)},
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

// The row's name as a file name: lower-case letters, digits and hyphens.
std::string file_name(const std::string& name) {
  std::string file;
  for (const char ch : name) {
    const bool kept = std::isalnum(static_cast<unsigned char>(ch)) != 0;
    if (kept) file += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!kept && !file.empty() && file.back() != '-') file += '-';
  }
  while (!file.empty() && file.back() == '-') file.pop_back();
  return file;
}

bool is_benchmark_song(const Input& input) {
  return input.name.find("(bench/run)") != std::string::npos;
}

int write_built_songs(const std::string& dir) {
  for (const Input& input : built_songs()) {
    if (is_benchmark_song(input)) continue;
    const std::string path = dir + "/" + file_name(input.name);
    std::ofstream out(path, std::ios::binary);
    const char options =
        static_cast<char>(fuzzing::encode_options(input.options.columns, input.options.ticks));
    out.put(options);
    out.write(reinterpret_cast<const char*>(input.song.data()),
              static_cast<std::streamsize>(input.song.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 2;
    }
  }
  return 0;
}

bool same_input(const Input& a, const Input& b) {
  return a.options.columns == b.options.columns && a.options.ticks == b.options.ticks &&
         a.song == b.song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") return write_built_songs(argv[2]);
  std::vector<Input> inputs = built_songs();
  const std::size_t built = inputs.size();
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
    Input input{std::move(name), options, {bytes.begin() + 1, bytes.end()}};
    const auto end = inputs.begin() + static_cast<std::ptrdiff_t>(built);
    const auto same = [&input](const Input& b) { return same_input(input, b); };
    if (std::find_if(inputs.begin(), end, same) == end) inputs.push_back(std::move(input));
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
    if (ratio > 1.5 || (with.seconds > 2.0 && without.seconds <= 2.0)) met = false;
  }
  std::printf("%s\n", met ? "goal met: every song within 1.5 times its time without the cache, "
                            "under 2 s where the walk without it is"
                          : "goal MISSED");
  return met ? 0 : 1;
}
