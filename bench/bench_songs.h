// The benchmark songs: a typical song, a heavy one whose calls expand to megabytes of text, and a
// wide one with every part present. They are made from the same melodic material so that the
// event mix (lengths, notes across octaves, rests, ties, brace groups, commands) looks like music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song_builder.h"

namespace tobrel::testing {

// A small fixed pseudo-random sequence (xorshift), so that every run builds the same bytes.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

// A label such as "p7". (Built with += rather than "p" + ..., which GCC 12 warns about wrongly.)
inline std::string numbered(const char* prefix, int k) {
  std::string name = prefix;
  name += std::to_string(k);
  return name;
}

// Writes events that fill `bars` whole bars: notes wandering around `center`, rests now and then,
// a tied note and a brace group from time to time. A length byte is written only where the length
// changes, as a compiler would; `length` carries the current length across calls.
inline void melody(Song& s, Dice& dice, int bars, int center, int& length) {
  constexpr int BAR = 96;
  constexpr int LENGTHS[] = {12, 24, 12, 6, 48, 24};
  int note_number = center;
  for (int bar = 0; bar < bars; ++bar) {
    for (int filled = 0; filled < BAR;) {
      int next = LENGTHS[dice.below(6)];
      while (filled + next > BAR) next /= 2;
      if (next != length) {
        s.bytes({next});
        length = next;
      }
      note_number += dice.below(9) - 4;
      if (note_number < center - 12 || note_number > center + 12) note_number = center;
      switch (dice.below(12)) {
        case 0: s.bytes({op::REST}); break;
        case 1: s.bytes({op::TIE_ON, note(note_number), op::TIE_OFF}); break;
        case 2:
          s.bytes({op::BRACE_OPEN, note(note_number), note(note_number + 3), op::BRACE_CLOSE});
          break;
        default: s.bytes({note(note_number)});
      }
      filled += next;
    }
  }
}

// The opening commands of a part: tempo, voice, volume, quantize, envelope and detune.
inline void part_head(Song& s, int k) {
  s.bytes({op::TEMPO, 120 + k, op::INSTRUMENT, k % 64, op::VOLUME, 8 + k % 8, op::QUANTIZE, k % 9});
  s.bytes({op::ENVELOPE, 31, 8 + k % 8, 2, 7, op::DETUNE, k % 5 - 2, op::BRACE_OFFSET, 7, 0});
}

// About 4 KiB: two titles, six drum patterns and eight parts with loop points, a shared fill
// called twice, repeat loops, and a drum part in call mode.
inline std::vector<std::uint8_t> typical_song() {
  Dice dice(2024);
  Song s;
  const std::vector<std::string> parts = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "drums"};
  s.header(parts, "patterns", "title", "title2");
  for (int k = 0; k < 7; ++k) {
    int length = 0;
    s.label(parts[static_cast<std::size_t>(k)]);
    part_head(s, k);
    s.label(parts[static_cast<std::size_t>(k)] + "_loop");
    melody(s, dice, 24, 48 + 4 * k, length);
    s.call("fill", 2);
    length = 24;  // the fill's last length
    s.bytes({op::LOOP_OPEN, 2});
    melody(s, dice, 8, 52 + 4 * k, length);
    s.bytes({op::LOOP_CLOSE, op::FINE_VOLUME, 100 + k});
    melody(s, dice, 13, 48 + 4 * k, length);
    s.end_with_loop(parts[static_cast<std::size_t>(k)] + "_loop");
  }
  s.label("fill").bytes({op::OCTAVE_SHIFT, 0xFF, 12, note(60), note(62), note(64), note(65), 24});
  s.bytes({note(67), note(69), op::OCTAVE_SHIFT, 1, 0});

  s.label("drums").bytes({op::MODE, 1, op::VOLUME, 14}).label("drums_loop");
  for (int bar = 0; bar < 24; ++bar) {
    s.bytes({24, pattern_call(bar % 6), pattern_call((bar + 1) % 6), 48, pattern_call(bar % 3)});
  }
  s.end_with_loop("drums_loop");
  for (int k = 0; k < 6; ++k) {
    int length = 0;
    s.label(numbered("pattern", k)).bytes({op::MODE, 0});
    melody(s, dice, 1, 36 + k, length);
    s.bytes({0});
  }
  s.label("title").text("Benchmark, typical\nfour KiB of song").label("title2").text("tobrel");
  s.label("patterns");
  for (int k = 0; k < 6; ++k) s.ref(numbered("pattern", k));
  return s.build();
}

// Four parts, each a verse called `verses` times; a verse calls a riff 255 times, a riff calls a
// phrase 16 times. With the benchmark's count each part expands to 15 to 20 MiB of text, the
// whole document to about 71 MiB.
constexpr int HEAVY_VERSES = 110;

inline std::vector<std::uint8_t> heavy_song(int verses = HEAVY_VERSES) {
  Dice dice(7);
  Song s;
  const std::vector<std::string> parts = {"p0", "p1", "p2", "p3"};
  s.header(parts, "", "title");
  for (int k = 0; k < 4; ++k) {
    const std::string id = std::to_string(k);
    int length = 0;
    s.label(parts[static_cast<std::size_t>(k)]);
    part_head(s, k);
    s.label("loop" + id).call("verse" + id, verses).end_with_loop("loop" + id);
    s.label("verse" + id).call("riff" + id, 255).bytes({op::VOLUME, 10, 0});
    s.label("riff" + id).call("phrase" + id, 16);
    melody(s, dice, 1, 55 + 3 * k, length);
    s.bytes({0});
    length = 0;
    s.label("phrase" + id);
    melody(s, dice, 2, 50 + 3 * k, length);
    s.bytes({0});
  }
  s.label("title").text("Benchmark, heavy");
  return s.build();
}

// All 255 parts, about 60 KiB of streams: each part has a few bars, a repeat loop and a call of
// one of a few shared phrases.
inline std::vector<std::uint8_t> wide_song() {
  constexpr int PARTS = 255;
  constexpr std::size_t PART_BYTES = 225;
  Dice dice(255);
  Song s;
  std::vector<std::string> parts;
  for (int k = 0; k < PARTS; ++k) parts.push_back(numbered("p", k));
  s.header(parts, "", "title");
  for (int k = 0; k < 4; ++k) {
    int length = 0;
    s.label(numbered("shared", k));
    melody(s, dice, 1, 60 - 5 * k, length);
    s.bytes({0});
  }
  for (int k = 0; k < PARTS; ++k) {
    int length = 0;
    const std::size_t start = s.size();
    s.label(parts[static_cast<std::size_t>(k)]);
    part_head(s, k);
    melody(s, dice, 2, 36 + k % 48, length);
    s.bytes({op::LOOP_OPEN, 2});
    melody(s, dice, 1, 40 + k % 48, length);
    s.bytes({op::LOOP_CLOSE}).call(numbered("shared", k % 4), 2);
    length = 0;
    while (s.size() - start < PART_BYTES) melody(s, dice, 1, 36 + k % 48, length);
    s.bytes({0});
  }
  s.label("title").text("Benchmark, wide");
  return s.build();
}

}  // namespace tobrel::testing
