// The cache of repeated passes: a pass is replayed only from the state its first walk started
// from, with every field of the walk state, the stack depth and the stream alike; and a replay
// leaves the walk in the state in which that walk ended. Each song below goes wrong when one field
// is left out of the key or out of the restore; convert() also walks every pass and compares.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "convert.h"
#include "song_builder.h"
#include "stream_fixture.h"
#include "translate/pass_replay.h"
#include "translate/walker.h"

namespace tobrel {
namespace {

using namespace testing;

struct Case {
  const char* name;
  int columns;
  void (*part)(Song&);  // part A's stream, without its terminator
  const char* out;
};

// Streams to call: E is empty, and S, T and W hold what a case needs. With columns 0 every
// piece is on a line of its own, so the column before a call depends only on the piece before it,
// and a call can be made twice from the same state.
Conversion run(const Case& k, const std::vector<int>& s, std::initializer_list<int> t = {0}) {
  Song song;
  song.header({"A"}).label("A");
  k.part(song);
  song.bytes({op::END}).label("E").bytes({op::END});
  song.label("S");
  for (const int b : s) song.bytes({b});
  song.bytes({op::END}).label("T").bytes(t).bytes({op::END});
  return convert(song.build(), k.columns);
}

TEST(PassReplay, TheIssuesSongs) {
  // The loop point is marked in the first pass only: the second starts with none pending.
  const std::vector<std::uint8_t> marked = {0x01, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x60, 0xb0, 0xe3, 0x12, 0x00,
                                            0x02, 0xe2, 0x12, 0x00, 0xb0, 0x00};
  EXPECT_EQ(convert(marked, 0).out, "\nA A \nA o4\nA c1\nA  \nA  L \nA c1\nA  \nA c1\nA  \n\n");
  // The second call starts with ties on, so its note keeps its tie mark.
  const std::vector<std::uint8_t> tied = {0x01, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x60, 0xb0, 0xe3, 0x16, 0x00, 0x01, 0xb0,
                                          0xf8, 0xe3, 0x16, 0x00, 0x01, 0x00, 0xb0, 0x00};
  EXPECT_EQ(convert(tied, 0).out, "\nA A \nA o4\nA c1\nA  \nA c1\nA  \nA c1\nA  \nA c1&\nA  \n\n");
}

// What a row of the table of fields shows of its field: that it is in the key (S, called from two
// states that differ in the field, is no replay of the first call, whose end state would undo the
// difference), or that a replay restores it (S changes the field and writes nothing, or writes and
// changes it; after the second call, a replay, the walk goes on with the field as S left it).
enum class Shows { in_the_key, restored };

struct FieldCase {
  const char* field;  // the field of the state, as its record names it
  Shows shows;
  Case k;
  std::vector<int> s;  // stream S
};

// The one table of the fields of the state that a pass depends on: the walk's, the line's and the
// loop point. A pass that marks the loop point cannot come again, since the mark clears it: that
// field is only in the key.
const std::vector<FieldCase>& field_cases() {
  static const std::vector<FieldCase> cases = {
      {"cur_length",
       Shows::in_the_key,
       {"length", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("E", 1)
              .bytes({op::TEMPO, 1, 48})
              .call("E", 1)
              .bytes({note(60)});
        },
        "\nA A \nA T1\nA T1\nA o4\nA c2\n\n"},
       {}},
      {"tie",
       Shows::in_the_key,
       {"tie", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("E", 1)
              .bytes({op::TEMPO, 1, op::TIE_ON})
              .call("E", 1)
              .bytes({note(60)});
        },
        "\nA A \nA T1\nA T1\nA o4\nA c24&\n\n"},
       {}},
      {"octave",
       Shows::in_the_key,
       {"octave", 0,
        [](Song& s) {
          s.bytes({96, op::LOOP_BREAK})
              .call("E", 1)
              .bytes({note(60)})
              .call("E", 1)
              .bytes({note(60)});
        },
        "\nA A \nA :\nA o4\nA c1\nA  \nA c1\nA  \n\n"},
       {}},
      {"bar_pos",
       Shows::in_the_key,
       {"bar position", 0,
        [](Song& s) {
          s.bytes({48, note(60), note(60)})
              .call("E", 1)
              .bytes({note(60), op::LOOP_BREAK})
              .call("E", 1)
              .bytes({note(60)});
        },
        "\nA A \nA o4\nA c2\nA c2\nA  \nA c2\nA :\nA c2\nA  \n\n"},
       {}},
      {"form",
       Shows::in_the_key,
       {"call mode", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1}).call("E", 1).bytes({op::MODE, 1}).call("E", 1).bytes({note(60)});
        },
        "\nA A \nA T1\nA =1\nA !wbg24\n\n"},
       {}},
      {"form",
       Shows::in_the_key,
       {"brace group", 0,
        [](Song& s) {
          s.bytes({op::LOOP_BREAK})
              .call("E", 1)
              .bytes({op::BRACE_OPEN})
              .call("E", 1)
              .bytes({note(60), op::BRACE_CLOSE});
        },
        "\nA A \nA :\nA {\nA o4\nA c\nA c\nA }\nA  \n\n"},
       {}},
      {"brace_offset",
       Shows::in_the_key,
       {"brace offset", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("E", 1)
              .bytes({op::TEMPO, 1, op::BRACE_OFFSET, 7, 0})
              .call("E", 1)
              .bytes({op::BRACE_OPEN, note(60), op::BRACE_CLOSE});
        },
        "\nA A \nA T1\nA T1\nA {\nA o4\nA g\nA c\nA }\nA  \n\n"},
       {}},
      {"brace_length",
       Shows::in_the_key,
       {"brace length", 0,
        [](Song& s) {
          s.bytes({op::BRACE_OPEN, 24})
              .call("E", 1)
              .bytes({96, op::BRACE_CLOSE, 24, op::BRACE_OPEN})
              .call("E", 1)
              .bytes({op::BRACE_CLOSE});
        },
        "\nA A \nA {\nA }1\nA  \nA {\nA }1\nA  \n\n"},
       {}},
      {"line.room",
       Shows::in_the_key,
       {"column", 12,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("S", 1)
              .bytes({op::TEMPO, 1, op::TEMPO, 1, op::TEMPO, 1, op::TEMPO, 1})
              .call("S", 1);
        },
        "A T1T2\nA T1T1T1T1\nA T2\n\n"},
       {op::TEMPO, 2}},
      {"line.room",
       Shows::in_the_key,
       {"forced break", 1000,
        [](Song& s) {
          s.bytes({op::TEMPO, 1}).call("E", 1).call("S", 1).bytes({op::TEMPO, 1}).call("S", 1);
        },
        "A T1\nA T2\nA T1T2\n\n"},
       {op::TEMPO, 2}},
      {"loop_point",
       Shows::in_the_key,
       {"loop point", 0,
        [](Song& s) {
          s.bytes({96, note(60)})
              .call("E", 1)
              .call("S", 1)
              .call("E", 1)
              .call("S", 1)
              .end_with_loop("S");
        },
        "\nA A \nA o4\nA c1\nA  \nA  L \nA c1\nA  \nA c1\nA  \n\n"},
       {note(60)}},
      {"cur_length",
       Shows::restored,
       {"length", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("S", 1)
              .bytes({op::TEMPO, 1, 4})
              .call("S", 1)
              .bytes({note(60)});
        },
        "\nA A \nA T1\nA T1\nA o4\nA c2\n\n"},
       {48}},
      {"tie",
       Shows::restored,
       {"tie", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("S", 1)
              .bytes({op::TEMPO, 1, op::TIE_OFF})
              .call("S", 1)
              .bytes({note(60)});
        },
        "\nA A \nA T1\nA T1\nA o4\nA c24&\n\n"},
       {op::TIE_ON}},
      {"brace_offset",
       Shows::restored,
       {"brace offset", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1})
              .call("S", 1)
              .bytes({op::TEMPO, 1, op::BRACE_OFFSET, 0, 0})
              .call("S", 1)
              .bytes({op::BRACE_OPEN, note(60), op::BRACE_CLOSE});
        },
        "\nA A \nA T1\nA T1\nA {\nA o4\nA g\nA c\nA }\nA  \n\n"},
       {op::BRACE_OFFSET, 7, 0}},
      {"form",
       Shows::restored,
       {"call mode", 0,
        [](Song& s) {
          s.bytes({op::TEMPO, 1}).call("S", 1).bytes({op::MODE, 0}).call("S", 1).bytes({note(60)});
        },
        "\nA A \nA T1\nA =1\nA =0\nA =1\nA !wbg24\n\n"},
       {op::MODE, 1}},
      {"form",
       Shows::restored,
       {"brace group", 0,
        [](Song& s) {
          s.bytes({op::LOOP_BREAK})
              .call("S", 1)
              .bytes({op::BRACE_CLOSE})
              .call("S", 1)
              .bytes({note(60), op::BRACE_CLOSE});
        },
        "\nA A \nA :\nA {\nA }\nA  \nA {\nA o4\nA c\nA c\nA }\nA  \n\n"},
       {op::BRACE_OPEN}},
      {"brace_length",
       Shows::restored,
       {"brace length", 0,
        [](Song& s) {
          s.bytes({op::BRACE_OPEN, 24})
              .call("S", 1)
              .bytes({24, op::LOOP_BREAK})
              .call("S", 1)
              .bytes({op::BRACE_CLOSE});
        },
        "\nA A \nA {\nA :\nA }2\n\n"},
       {48}},
      {"octave",
       Shows::restored,
       {"octave", 0,
        [](Song& s) {
          s.bytes({96, note(60)}).call("S", 1).bytes({note(60)}).call("S", 1).bytes({note(72)});
        },
        "\nA A \nA o4\nA c1\nA  \nA >\nA c1\nA  \nA <\nA c1\nA  \nA >\nA c1\nA  \nA c1\nA  \n\n"},
       {note(72)}},
      {"bar_pos",
       Shows::restored,
       {"bar position", 0,
        [](Song& s) {
          s.bytes({48, note(60), note(60)})
              .call("S", 1)
              .bytes({note(60)})
              .call("S", 1)
              .bytes({note(60)});
        },
        "\nA A \nA o4\nA c2\nA c2\nA  \nA c2\nA c2\nA  \nA c2\nA c2\nA  \n\n"},
       {note(60)}},
      {"line.room",
       Shows::restored,
       {"column", 12,
        [](Song& s) {
          s.bytes({96, note(60)}).call("S", 10);
        },
        "A o4c1 c1 \nA c1 c1 c1 \nA c1 c1 c1 \nA c1 c1 c1 \n\n"},
       {note(60)}},
      {"line.room",
       Shows::restored,
       {"forced break", 1000,
        [](Song& s) {
          s.bytes({96, note(60)})
              .call("E", 1)
              .call("S", 2)
              .bytes({note(60), op::TEMPO, 1})
              .call("E", 1)
              .call("S", 2);
        },
        "A o4c1 \nA c1 c1 \nA c1 T1\nA c1 c1 \n\n"},
       {note(60)}},
  };
  return cases;
}

TEST(PassReplay, EveryFieldIsInTheKeyAndRestored) {
  for (const FieldCase& f : field_cases()) {
    EXPECT_EQ(run(f.k, f.s).out, f.k.out) << f.field << ", " << f.k.name;
  }
}

// Every field that the lists of the state's fields name has its rows, and nothing else has.
TEST(PassReplay, TheTableHoldsEveryFieldOfTheState) {
  std::set<std::string> keyed;
  std::set<std::string> restored;
  for (const FieldCase& f : field_cases()) {
    (f.shows == Shows::in_the_key ? keyed : restored).insert(f.field);
  }
  constexpr std::size_t LOOP_POINT = 1;
  EXPECT_EQ(keyed.size(),
            listed_field_count<WalkState>() + listed_field_count<LineState>() + LOOP_POINT);
  keyed.erase("loop_point");
  EXPECT_EQ(restored, keyed);
}

// S writes a piece; called after E, the second call is no copy of E's text.
TEST(PassReplay, TheTargetIsInTheKey) {
  const Case k = {"target", 0,
                  [](Song& s) {
                    s.bytes({op::TEMPO, 1}).call("E", 1).bytes({op::TEMPO, 1}).call("S", 1);
                  },
                  "\nA A \nA T1\nA T1\nA T2\n\n"};
  EXPECT_EQ(run(k, {op::TEMPO, 2}).out, k.out);
}

// S opens a loop: from ten frames deep that is one frame too many, however often S ran before.
TEST(PassReplay, TheStackDepthIsInTheKey) {
  Song song;
  song.header({"A"})
      .label("A")
      .bytes({op::LOOP_OPEN, 1, op::LOOP_CLOSE})
      .call("E", 1)
      .call("S", 1)
      .call("1", 1)
      .bytes({op::END});
  song.label("E").bytes({op::END}).label("S").bytes({op::LOOP_OPEN, 1, op::LOOP_CLOSE, op::END});
  // Nine streams, each labelled with its number, each calling the next, and the last calling S.
  for (int level = 1; level < 9; ++level) {
    song.label(std::to_string(level)).call(std::to_string(level + 1), 1).bytes({op::END});
  }
  song.label("9").call("S", 1).bytes({op::END});
  const Conversion result = convert(song.build(), 0);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.fault, "more than 10 calls and loops open in part A (index 0) at offset 26");
}

// A pattern's line is never wrapped, and its column changes nothing in its text: a pass of a
// pattern is replayed wherever on the line it starts, and leaves the column where the walk would.
TEST(PassReplay, APatternsPassesAreReplayedWhereverOnTheLineTheyStart) {
  Song song;
  song.label("line").call("calls", 255).bytes({op::END});
  song.label("calls").call("note", 255).bytes({op::END});
  song.label("note").bytes({24, op::MODE, 0, note(60), op::MODE, 1, op::END});
  const std::vector<std::uint8_t> image = song.build();
  const auto walk = [&image, &song](bool replay) {
    StreamFixture f(PATTERN_SECTION);
    f.c.song.image = image;
    f.c.shortcuts.replay_passes = replay;
    walk_stream(f.c, static_cast<std::uint32_t>(song.offset("line")));
    EXPECT_EQ(f.c.fault.what, nullptr);
    return std::make_tuple(f.text(), f.c.stream.state, f.c.stream.line,
                           pass_cache_size(f.c.stream.passes));
  };
  const auto [text, state, line, remembered] = walk(true);
  const auto [plain_text, plain_state, plain_line, none] = walk(false);
  EXPECT_TRUE(text == plain_text);
  EXPECT_EQ(line.room, plain_line.room);
  EXPECT_TRUE(state == plain_state);
  // One for each bar position and octave from which a pass of each stream starts.
  EXPECT_LT(remembered, 32U);
}

// On a line that is never wrapped a pass of a part starts further along it than every pass
// before it, unless a line break came between them: `label` calls a stream of TICKS notes of one
// tick 255 times, and that 17 times, each call after the break that ends the one before and at a
// bar position of its own, so that no pass is replayed; and the same again with `leaves` copies of
// that stream, each a stream of its own.
void add_fresh_calls(Song& song, const char* label, int leaves) {
  song.label(label);
  for (int leaf = 0; leaf < leaves; ++leaf) {
    for (int call = 0; call < 17; ++call) song.call("tick" + std::to_string(leaf), 255);
  }
  song.bytes({op::END});
}

// Enough notes that a replay of their pass would pay for its lookup; 255 passes of them move the
// bar position by 87 ticks, which comes round only after 32 calls.
constexpr int TICKS = 41;
// The events of a pass of ticks: the length, the notes and the terminator.
constexpr std::uint64_t TICK_PASS = TICKS + 2;

void add_ticks(Song& song, int leaves, int notes = TICKS) {
  for (int leaf = 0; leaf < leaves; ++leaf) {
    song.label("tick" + std::to_string(leaf)).bytes({1});
    for (int k = 0; k < notes; ++k) song.bytes({note(60)});
    song.bytes({op::END});
  }
}

// The fixture's part, with lines that are never wrapped.
constexpr int UNWRAPPED = INT32_MAX;

// Walks the stream at `label` as a part's, with the cache or without it.
std::string walk_part(const std::vector<std::uint8_t>& image, const Song& song, const char* label,
                      bool replay, PassCache* cache = nullptr) {
  StreamFixture f(0, UNWRAPPED);
  f.c.song.image = image;
  f.c.shortcuts.replay_passes = replay;
  walk_stream(f.c, static_cast<std::uint32_t>(song.offset(label)));
  EXPECT_EQ(f.c.fault.what, nullptr);
  if (cache != nullptr) *cache = std::move(f.c.stream.passes);
  return f.text();
}

// The most passes the guard lets the cache look up and remember, all of them missed, while
// `events` are handled, starting from `credit`.
std::size_t most_remembered(std::int64_t credit, std::uint64_t events) {
  const std::int64_t earned = static_cast<std::int64_t>(events / EARNING_SHARE);
  return static_cast<std::size_t>((credit + earned) / (LOOKUP_COST + ADD_COST)) + 1;
}

// Passes that are not replayed are looked up only as far as the credit and the events handled pay
// for them: the first credit, then a share of the walk. An early replay, here the second of two
// calls of an empty stream, saves too little to change that.
TEST(PassReplay, PassesThatNeverComeAgainAreLookedUpOnlySoOften) {
  Song song;
  add_fresh_calls(song, "line", 1);
  song.label("replayed").call("empty", 2);
  add_fresh_calls(song, "after empty", 1);
  add_ticks(song, 1);
  song.label("empty").bytes({op::END});
  const std::vector<std::uint8_t> image = song.build();
  for (const char* stream : {"line", "replayed"}) {
    PassCache cache;
    EXPECT_EQ(walk_part(image, song, stream, true, &cache), walk_part(image, song, stream, false));
    const std::uint64_t events = std::uint64_t{17} * 255 * TICK_PASS + 17;
    EXPECT_GE(pass_cache_size(cache), static_cast<std::size_t>(FIRST_PASSES)) << stream;
    EXPECT_LE(pass_cache_size(cache), most_remembered(FIRST_CREDIT, events + 4)) << stream;
  }
}

// A replay of a pass of one note would save less than its lookup costs: of such passes, only the
// first of each call is looked up.
TEST(PassReplay, ShortPassesAreNotLookedUp) {
  Song song;
  add_fresh_calls(song, "line", 1);
  add_ticks(song, 1, 1);
  const std::vector<std::uint8_t> image = song.build();
  PassCache cache;
  EXPECT_EQ(walk_part(image, song, "line", true, &cache), walk_part(image, song, "line", false));
  EXPECT_LE(pass_cache_size(cache), 17U + 1U);
}

// The guard is the song's: a stream that follows one of passes never replayed gets no credit of
// its own, only its share of its events. So thousands of short streams cost little more than their
// walk.
TEST(PassReplay, TheNextStreamInheritsTheCredit) {
  Song song;
  add_fresh_calls(song, "line", 1);
  add_ticks(song, 1);
  const std::vector<std::uint8_t> image = song.build();
  StreamFixture f(0, UNWRAPPED);
  f.c.song.image = image;
  walk_stream(f.c, static_cast<std::uint32_t>(song.offset("line")));
  const std::int64_t credit = f.c.stream.passes.credit;
  EXPECT_LT(credit, LOOKUP_COST + ADD_COST);
  reset_stream(f.c.stream, 0, UNWRAPPED);
  EXPECT_EQ(f.c.stream.passes.credit, credit);
  const std::uint64_t events = f.c.events;
  walk_stream(f.c, static_cast<std::uint32_t>(song.offset("line")));
  EXPECT_EQ(f.c.fault.what, nullptr);
  EXPECT_LE(pass_cache_size(f.c.stream.passes), most_remembered(credit, f.c.events - events + 4));
}

// A pass is looked up only when the credit pays for all that a miss costs, its lookup and its
// entry: one unit short, the first pass of a stream's first call is walked and not remembered.
TEST(PassReplay, APassIsLookedUpOnlyWhenTheCreditPaysForAMiss) {
  Song song;
  song.label("line").call("leaf", 1).bytes({op::END});
  song.label("leaf").bytes({note(60), op::END});
  const std::vector<std::uint8_t> image = song.build();
  for (const std::int64_t credit : {LOOKUP_COST + ADD_COST - 1, LOOKUP_COST + ADD_COST}) {
    StreamFixture f(0, UNWRAPPED);
    f.c.song.image = image;
    f.c.stream.passes.credit = credit;
    walk_stream(f.c, static_cast<std::uint32_t>(song.offset("line")));
    EXPECT_EQ(f.c.fault.what, nullptr);
    EXPECT_EQ(pass_cache_size(f.c.stream.passes), credit < LOOKUP_COST + ADD_COST ? 0U : 1U)
        << "credit " << credit;
  }
}

// A stream that calls `first` and then `second`, walked as a part whose lines are never wrapped:
// "fresh" is passes of a note, none replayed, and "deep" three levels of 255 passes over an empty
// stream, which come again. Returns the cache as the walk leaves it.
PassCache cache_after_calls(const char* first, const char* second) {
  Song song;
  song.label("top").call(first, 1).call(second, 1).bytes({op::END});
  add_fresh_calls(song, "fresh", 6);
  song.label("deep").call("quiet", 255).bytes({op::END});
  song.label("quiet").call("hushed", 255).bytes({op::END});
  song.label("hushed").call("empty", 255).bytes({op::END});
  add_ticks(song, 6);
  song.label("empty").bytes({op::END});
  const std::vector<std::uint8_t> image = song.build();
  PassCache cache;
  walk_part(image, song, "top", true, &cache);
  return cache;
}

// After fresh passes have spent the credit, the events walked pay for a lookup now and then, and
// passes that come again from then on are replayed: here passes of 255 empty passes, which leave
// the line as it was. Without the cache the stream walks 255 times 255 times 255 passes; with it,
// a few thousand.
TEST(PassReplay, PassesThatComeAgainAfterFreshOnesAreReplayed) {
  const PassCache cache = cache_after_calls("fresh", "deep");
  EXPECT_EQ(cache.credit, MAX_CREDIT) << "replays have paid for its lookups";
}

// Only recent passes count: passes that replayed well long ago leave the credit no higher than
// its ceiling, so the fresh passes that follow them are soon looked up no more. Here the replays
// of the first call save tens of millions of events, far more than the fresh passes of the
// second would ever cost in lookups.
TEST(PassReplay, OldReplaysDoNotPayForNewLookups) {
  const PassCache cache = cache_after_calls("deep", "fresh");
  EXPECT_LE(cache.credit, MAX_CREDIT);
  // Six leaves, 17 calls of each.
  const std::uint64_t fresh_events = std::uint64_t{6} * 17 * (255 * TICK_PASS + 1);
  // And the few passes of the first call.
  EXPECT_LE(pass_cache_size(cache), most_remembered(MAX_CREDIT, fresh_events + 8) + 16);
}

}  // namespace
}  // namespace tobrel
