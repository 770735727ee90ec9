// A song built by someone who can compute where the cache's table looks a pass up: a pattern
// that fills the cache with ordinary passes, then with passes whose keys are aimed at the place
// where one pass, which the cache will never hold, is looked up; then it looks that pass up again
// and again, each time the cache's credit allows, the credit kept full by the replays of a long
// stream. A table whose lookup walks every key of a place would walk all of the aimed ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/converter.h"
#include "song_builder.h"
#include "translate/pass_replay.h"
#include "translate/walker.h"

namespace tobrel::testing {

// Where the table looks a key up, for keys that must meet: the home slot at its largest size.
inline std::size_t aimed_place(const PassKey& key) {
  return pass_home(key, MAX_TABLE_SLOTS);
}

// Whether a lookup of `b` meets `a` on its way: their homes lie within a probe run.
inline bool meets(const PassKey& a, const PassKey& b) {
  const std::size_t gap = (aimed_place(a) - aimed_place(b)) & (MAX_TABLE_SLOTS - 1);
  return gap < PROBE_RUN || MAX_TABLE_SLOTS - gap < PROBE_RUN;
}

namespace aimed_detail {

// The parts of the state that the song sets before an aimed call: the length byte, the offset of
// the brace command and the call mode, of which only the bit of pattern calls is kept.
struct Setting {
  int length;
  int offset;
  int mode;
};

constexpr int FIRST_LENGTH = 1;
constexpr int LAST_LENGTH = 0x7E;
constexpr int VOLUME_VALUE = 100;
constexpr int LONG_STREAM_EVENTS = 250;
// Enough events that every pass of a call of it is looked up.
constexpr int LOOKED_UP_EVENTS = static_cast<int>(LOOKUP_COST) - 1;
constexpr std::size_t ZEROS = 2048;
// Passes remembered between two calls of the long stream, whose replays pay for them.
constexpr std::size_t PASSES_PER_REFILL = 400;
constexpr int CALLS_PER_REFILL = 4;
// The passes of a call of the notes that start from states not met before.
constexpr std::size_t NEW_PER_CALL = 96;
constexpr int MISSING_CALLS_PER_ROUND = 8;
constexpr int FILL_UP_OFFSET = 128;
// Offsets are 16 bits.
constexpr std::size_t MAX_SONG = std::size_t{1} << 16;

class Builder {
 public:
  Builder() {
    song_.header({}, "patterns");
    zeros_ = song_.size();
    for (std::size_t i = 0; i < ZEROS; ++i) song_.bytes({op::END});
    song_.label("long");
    for (int i = 0; i < LONG_STREAM_EVENTS; ++i) song_.bytes({op::VOLUME, VOLUME_VALUE});
    song_.bytes({op::END}).label("missing");
    missing_ = song_.size();
    for (int i = 0; i < LOOKED_UP_EVENTS; ++i) song_.bytes({op::VOLUME, VOLUME_VALUE});
    song_.bytes({op::END}).label("notes");
    for (int i = 0; i < LOOKED_UP_EVENTS; ++i) song_.bytes({note(60)});
    song_.bytes({op::END}).label("p");
    song_.bytes({op::MODE, 0});
  }

  // Calls of the stream of notes, each from a setting of its own, of whose 255 passes about 96
  // start from states not met before (the bar position is the notes' sum of lengths), until the
  // cache holds about `passes`.
  void ordinary(std::size_t passes) {
    Setting next = now_;
    for (std::size_t added = 0; added < passes; added += NEW_PER_CALL) {
      // A length prime to the 96 ticks of a bar visits every bar position.
      do {
        next.length = next.length % LAST_LENGTH + 1;
        if (next.length == FIRST_LENGTH) next.offset = (next.offset + 1) % 256;
      } while (next.length % 2 == 0 || next.length % 3 == 0);
      set(next);
      song_.call("notes", 255);
      if (++calls_ % CALLS_PER_REFILL == 0) refill();
    }
  }

  // The setting from which the missing stream is called, the place the aimed keys meet. The long
  // stream's pass from there is remembered now, while the cache has room for it.
  void choose_missing() {
    Converter c = state_after_prefix();
    missing_setting_ = {FIRST_LENGTH, 0, 0};
    missing_key_ = key(c, missing_setting_, missing_);
    set(missing_setting_);
    refill();
  }

  // Calls of count 1 of a zero byte, each pass a key of its own that meets the missing one.
  void aimed(std::size_t count) {
    Converter c = state_after_prefix();
    for (std::size_t made = 0; made < count; ++made) {
      const auto [s, zero] = next_aimed(c);
      set(s);
      song_.bytes({op::CALL}).word(static_cast<int>(zeros_ + zero)).bytes({1});
      if ((made + 1) % PASSES_PER_REFILL == 0) refill();
    }
  }

  // Ordinary passes until the cache holds as many as it may, so that the missing stream's passes
  // are never remembered. They come in pairs of calls of the notes whose lengths add up to a
  // multiple of 32 ticks, whose passes together move the bar position on by whole bars: the state
  // the missing stream is called from is left as it was.
  void fill_up() {
    constexpr int PAIRED = 32;
    // Brace offsets of their own, far from those of the first ordinary passes.
    Setting s{1, FILL_UP_OFFSET, 0};
    for (;;) {
      const Converter c = state_after_prefix();
      const std::size_t held = pass_cache_size(c.stream.passes);
      if (held >= MAX_REMEMBERED_PASSES) return;
      for (std::size_t added = held; added < MAX_REMEMBERED_PASSES; added += 2 * NEW_PER_CALL) {
        for (const int length : {1, PAIRED - 1}) {
          s.length = length;
          set(s);
          song_.call("notes", 255);
        }
        s.offset = (s.offset + 1) % 256;
        refill();
      }
    }
  }

  // Rounds of a call of the long stream, then calls of the missing stream, as many as `count` and
  // as the offsets reach.
  void rounds(std::size_t count) {
    constexpr std::size_t CALL_SIZE = 4;
    constexpr std::size_t ROUND_SIZE = CALL_SIZE * (1 + MISSING_CALLS_PER_ROUND);
    // The terminator and the pattern table's entry follow.
    constexpr std::size_t END_SIZE = 3;
    set(missing_setting_);
    for (std::size_t round = 0; round < count; ++round) {
      if (song_.size() + ROUND_SIZE + END_SIZE > MAX_SONG) break;
      refill();
      for (int call = 0; call < MISSING_CALLS_PER_ROUND; ++call) song_.call("missing", 255);
    }
  }

  std::vector<std::uint8_t> build() {
    Song song = song_;
    song.bytes({op::END}).label("patterns").ref("p");
    return song.build();
  }

 private:
  void set(const Setting& s) {
    if (s.length != now_.length) song_.bytes({s.length});
    if (s.offset != now_.offset) song_.bytes({op::BRACE_OFFSET, s.offset, 0});
    if (s.mode != now_.mode) song_.bytes({op::MODE, s.mode});
    now_ = s;
  }

  void refill() { song_.call("long", 255); }

  // The next call of a zero byte whose key meets the missing one. The candidates are visited once
  // each, in an order that changes as little of the setting as it can from one to
  // the next: every length and zero byte, then the next brace offset, then the next call mode.
  std::pair<Setting, std::size_t> next_aimed(Converter& c) {
    for (;;) {
      for (; search_.length <= LAST_LENGTH; ++search_.length, search_zero_ = 0) {
        while (search_zero_ < ZEROS) {
          const std::size_t zero = search_zero_++;
          const PassKey candidate = key(c, search_, static_cast<std::uint32_t>(zeros_ + zero));
          if (meets(candidate, missing_key_)) return {search_, zero};
        }
      }
      search_.length = FIRST_LENGTH;
      search_.offset = (search_.offset + 1) % 256;
      // Only the mode's bit of calls makes a state of its own.
      if (search_.offset == 0) search_.mode ^= CALL_MODE_PATTERNS;
    }
  }

  // The walk of the pattern so far, as the pattern section walks it, in the state it ends in.
  Converter state_after_prefix() {
    image_ = build();
    Converter c = make_converter({DEFAULT_COLUMNS, false}, image_,
                                 {[](void*, const char*, std::size_t) { return 0; }, nullptr});
    c.stream.text = buffer_new();
    reset_stream(c.stream, PATTERN_SECTION, c.options.columns);
    c.stream.state.form = note_form::CALLS_PATTERNS | note_form::NO_LENGTH;
    c.stream.state.cur_length = 0;
    walk_stream(c, static_cast<std::uint32_t>(song_.offset("p")));
    c.stream.stack_depth = 1;
    return c;
  }

  static PassKey key(Converter& c, const Setting& s, std::uint32_t target) {
    c.stream.state.cur_length = s.length;
    c.stream.state.brace_offset = static_cast<std::int8_t>(s.offset);
    const bool calls = (s.mode & CALL_MODE_PATTERNS) != 0;
    c.stream.state.form =
        static_cast<std::uint8_t>((c.stream.state.form & ~note_form::CALLS_PATTERNS) |
                                  (calls ? note_form::CALLS_PATTERNS : 0));
    return pass_key(c.stream, target);
  }

  Song song_;
  std::vector<std::uint8_t> image_;
  std::size_t zeros_ = 0;
  std::uint32_t missing_ = 0;
  Setting now_{0, 0, 0};
  Setting missing_setting_{};
  PassKey missing_key_{};
  Setting search_{FIRST_LENGTH, 0, 0};
  std::size_t search_zero_ = 0;
  int calls_ = 0;
};

}  // namespace aimed_detail

// `aimed` keys that meet the missing one and at most `rounds` rounds of its lookups, fewer where
// 64 KiB hold fewer; ordinary passes fill the rest of the cache.
inline std::vector<std::uint8_t> aimed_passes_song(std::size_t aimed, std::size_t rounds) {
  // Room in the cache for every aimed key, left by the ordinary passes.
  constexpr std::size_t SPARE = 1024;
  aimed_detail::Builder b;
  b.ordinary(MAX_REMEMBERED_PASSES - aimed - SPARE);
  b.choose_missing();
  b.aimed(aimed);
  b.fill_up();
  b.rounds(rounds);
  return b.build();
}

}  // namespace tobrel::testing
