// The guess of a part's loop point, on its own: the offset it guesses, from the bytes before the
// next part and from the parts before, where it can know it, and LEARN_FIRST where it cannot. A
// wrong guess costs a walk more and changes no text, so only these tests see one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/loop_guess.h"
#include "song_builder.h"

namespace tobrel {
namespace {

using namespace testing;

// The part starts of the song's header, read back from its labels ("" for an absent part).
std::vector<std::uint16_t> starts_of(const Song& song, const std::vector<std::string>& parts) {
  std::vector<std::uint16_t> starts;
  starts.reserve(parts.size());
  for (const std::string& p : parts) {
    starts.push_back(p.empty() ? 0 : static_cast<std::uint16_t>(song.offset(p)));
  }
  return starts;
}

// Where the bytes before the next part are the end-with-loop command, its operand is the guess,
// whatever the parts before told; elsewhere a first part, which is expected to loop, is learnt.
TEST(LoopGuess, TheCommandBeforeTheNextPartNamesTheLoopPoint) {
  const struct {
    const char* name;
    std::vector<std::string> parts;
    void (*streams)(Song&);
    const char* guess;  // the label guessed for part A, "" for LEARN_FIRST
  } cases[] = {
      {"command just before B",
       {"A", "B"},
       [](Song& s) {
         s.label("A").bytes({24}).label("A2").bytes({note(60)}).end_with_loop("A2");
         s.label("B").bytes({op::END});
       },
       "A2"},
      {"an absent part between",
       {"A", "", "C"},
       [](Song& s) {
         s.label("A").bytes({24}).label("A2").bytes({note(60)}).end_with_loop("A2");
         s.label("C").bytes({op::END});
       },
       "A2"},
      {"the last part",
       {"B", "A"},
       [](Song& s) {
         s.label("B").bytes({op::END}).label("A").bytes({note(60)}).end_with_loop("A");
       },
       ""},
      {"no command before B",
       {"A", "B"},
       [](Song& s) {
         s.label("A").bytes({note(60)}).end_with_loop("A").bytes({op::END});
         s.label("B").bytes({op::END});
       },
       ""},
      // A starts inside X's command: the three bytes before B begin before A, and are not A's.
      {"B too close to A",
       {"X", "A", "B"},
       [](Song& s) {
         s.label("X").bytes({op::END_WITH_LOOP}).label("A").ref("X");
         s.label("B").bytes({op::END});
       },
       ""},
  };
  for (const auto& k : cases) {
    Song song;
    song.header(k.parts);
    k.streams(song);
    const std::vector<std::uint8_t> image = song.build();
    const std::vector<std::uint16_t> starts = starts_of(song, k.parts);
    std::size_t index = 0;
    while (k.parts[index] != "A") ++index;
    const std::int32_t expected = std::string(k.guess).empty()
                                      ? LEARN_FIRST
                                      : static_cast<std::int32_t>(song.offset(k.guess));
    EXPECT_EQ(guess_loop_point(LoopGuess{}, image, starts, static_cast<int>(index), starts[index]),
              expected)
        << k.name;
    // What the parts before told does not count against the command.
    LoopGuess none;
    remember_loop_point(none, 0, 0);
    if (expected != LEARN_FIRST) {
      EXPECT_EQ(guess_loop_point(none, image, starts, static_cast<int>(index), starts[index]),
                expected)
          << k.name << ", after a part that did not loop";
    }
  }
  // A later part whose start lies past the end of the image has no bytes before it to read.
  const std::vector<std::uint8_t> image = {0, op::END_WITH_LOOP, 5};
  EXPECT_EQ(guess_loop_point(LoopGuess{}, image, {0, 4}, 0, 0), LEARN_FIRST);
  EXPECT_EQ(guess_loop_point(LoopGuess{}, image, {0, 5}, 0, 0), LEARN_FIRST);
  const std::vector<std::uint8_t> whole = {0, op::END_WITH_LOOP, 5, 0};
  EXPECT_EQ(guess_loop_point(LoopGuess{}, whole, {0, 4}, 0, 0), 5);
}

// Without the command, the parts written before tell: none after a part that did not loop; after
// two parts that looped at the same distance from their starts, that distance from this start;
// else the loop point is learnt first. `looped` lists what each part before looped to, from its
// start (0 for none).
TEST(LoopGuess, ThePartsBeforeTellTheDistance) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::int32_t>> looped;
    std::uint16_t start;
    std::int32_t guess;
  } cases[] = {
      {"the first part", {}, 300, LEARN_FIRST},
      {"after a part that did not loop", {{100, 0}}, 300, 0},
      {"after one that looped", {{100, 104}}, 300, LEARN_FIRST},
      {"after two at the same distance", {{100, 104}, {200, 204}}, 300, 304},
      {"after two at other distances", {{100, 104}, {200, 205}}, 300, LEARN_FIRST},
      {"the same distance, then none", {{100, 104}, {200, 204}, {250, 0}}, 300, 0},
      {"a distance back", {{100, 90}, {200, 190}}, 300, 290},
      {"a distance back before offset 1", {{100, 90}, {200, 190}}, 10, LEARN_FIRST},
      {"a distance past 64 KiB", {{100, 60000}, {200, 60100}}, 6000, LEARN_FIRST},
      {"a distance to the last offset", {{100, 60000}, {200, 60100}}, 5635, 65535},
  };
  const std::vector<std::uint8_t> image(70000, 0);
  for (const auto& k : cases) {
    LoopGuess guess;
    for (const auto& [start, loop_point] : k.looped) remember_loop_point(guess, start, loop_point);
    EXPECT_EQ(guess_loop_point(guess, image, {k.start}, 0, k.start), k.guess) << k.name;
  }
}

}  // namespace
}  // namespace tobrel
