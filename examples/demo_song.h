// The demo song: both titles, a pattern table used from a part in call mode, parts with loop
// points, calls, loops, brace groups, ties and most commands.
#pragma once

#include "song_builder.h"

namespace tobrel::testing {

inline std::vector<std::uint8_t> demo_song() {
  Song s;
  s.header({"melody", "bass", "drums", "", "pad"}, "patterns", "title", "subtitle");

  // A: tempo, voice and volume, a melody with a loop point, a call of a phrase and a tie.
  s.label("melody").bytes({op::TEMPO, 132, op::INSTRUMENT, 3, op::VOLUME, 12, op::QUANTIZE, 8});
  s.bytes({op::ENVELOPE, 31, 12, 4, 7, op::DETUNE, 0xFE}).label("melody_loop");
  s.bytes({24, note(64), note(67), note(72), 12, note(71), note(69)}).call("phrase", 2);
  s.bytes({op::TIE_ON, 48, note(67), op::TIE_OFF, note(67)}).end_with_loop("melody_loop");

  s.label("phrase").bytes({12, note(67), note(65), note(64), note(62), 24, note(60), op::REST, 0});

  // B: a bass line in a repeat loop, an octave shift and the note command.
  s.label("bass").bytes({op::INSTRUMENT, 33, op::OCTAVE_SHIFT, 0xFF, op::LOOP_OPEN, 4});
  s.bytes({24, note(36), note(43), op::NOTE, 48, note(43), op::LOOP_CLOSE});
  s.bytes({op::LONG_LENGTH, 0x80, note(41), 0});

  // C: drums in call mode, calling the patterns, then back to notes.
  s.label("drums").bytes({op::MODE, 1, 24}).label("drums_loop").bytes({pattern_call(0)});
  s.bytes({pattern_call(1), pattern_call(0), pattern_call(1)}).end_with_loop("drums_loop");

  // E: chords as brace groups with a companion a fifth above, a register write and a tie.
  s.label("pad").bytes({op::VOLUME, 9, op::REGISTER, 0x20, 0x01, 0x0F, 0x7F});
  s.bytes({op::BRACE_OFFSET, 7, 0, op::BRACE_OPEN, 96, note(60), note(64), op::BRACE_CLOSE});
  s.bytes({op::TIE_ON, op::BRACE_OPEN, note(57), note(60), op::BRACE_CLOSE, op::TIE_OFF});
  s.bytes({op::BRACE_OPEN, 48, note(53), op::REST, op::BRACE_CLOSE, op::FINE_VOLUME, 100});
  s.bytes({op::DETUNE_D, 0x03, op::LOOP_BREAK, note(65), 0});

  // Patterns: a kick and a snare figure.
  s.label("kick").bytes({op::MODE, 0, 12, note(36), op::REST, note(36), note(36), 0});
  s.label("snare").bytes({op::MODE, 0, 24, op::REST, note(38), op::REST, note(38), 0});

  s.label("title").text("Demo Song\nfor tobrel").label("subtitle").text("100% made up");
  s.label("patterns").ref("kick").ref("snare");
  return s.build();
}

}  // namespace tobrel::testing
