// Conversions share nothing: songs converted in several threads at once give the texts that each
// gives alone. CI runs this under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api_calls.h"
#include "bench_songs.h"
#include "demo_song.h"
#include "song_builder.h"
#include "tobrel/tobrel.h"

namespace tobrel {
namespace {

using namespace testing;

struct Result {
  tobrel_status status;
  std::string text;
  std::string fault;
};

Result convert_alone(const std::vector<std::uint8_t>& song, const tobrel_options& options) {
  char* text = nullptr;
  std::size_t size = 0;
  tobrel_fault fault = api_fault();
  const tobrel_status status =
      tobrel_convert_to_memory(song.data(), song.size(), &options, &text, &size, &fault);
  Result result{status, std::string(text, size), status == TOBREL_MALFORMED ? fault.message : ""};
  tobrel_free(text);
  return result;
}

TEST(Threads, SongsConvertAtOnceAsTheyDoAlone) {
  Song cut_short;
  cut_short.header({"A"}).label("A").bytes({op::TEMPO, 1, 24, note(60)});
  const std::vector<std::vector<std::uint8_t>> songs = {demo_song(), typical_song(), wide_song(),
                                                        cut_short.build()};
  const std::vector<tobrel_options> options = {api_options(), api_options(12, true)};
  std::vector<Result> alone;
  for (const auto& song : songs) {
    for (const tobrel_options& o : options) alone.push_back(convert_alone(song, o));
  }
  // Every thread converts every song with every option, each starting at another song, so that
  // different songs and the same song both run at the same time.
  constexpr int THREADS = 8;
  constexpr int ROUNDS = 3;
  std::vector<int> differences(THREADS, 0);
  std::vector<std::thread> threads;
  threads.reserve(THREADS);
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < ROUNDS; ++round) {
        for (std::size_t k = 0; k < alone.size(); ++k) {
          const std::size_t which = (k + static_cast<std::size_t>(t)) % alone.size();
          const Result r =
              convert_alone(songs[which / options.size()], options[which % options.size()]);
          const Result& want = alone[which];
          if (r.status != want.status || r.text != want.text || r.fault != want.fault) {
            ++differences[static_cast<std::size_t>(t)];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(differences[static_cast<std::size_t>(t)], 0) << t;
  EXPECT_EQ(alone.back().status, TOBREL_MALFORMED);
}

}  // namespace
}  // namespace tobrel
