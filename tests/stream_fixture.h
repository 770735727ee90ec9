// A converter set up as the section code sets it up before a walk, for tests of the text output.
#pragma once

#include <string>

#include "core/converter.h"
#include "mml/emitter.h"
#include "mml/names.h"

namespace tobrel::testing {

struct StreamFixture {
  Converter c;

  // A part walk with its line head written, or the pattern section (PATTERN_SECTION).
  explicit StreamFixture(int part_index = 0, int columns = 78) {
    c.options.columns = columns;
    c.stream.text = buffer_new();
    reset_stream(c.stream);
    c.part_index = part_index;
    if (part_index != PATTERN_SECTION) {
      const char head[] = {part_letter(part_index), ' '};
      emit(c, std::string_view(head, sizeof head));
    }
  }
  std::string text() const { return std::string(buffer_text(c.stream.text)); }
};

}  // namespace tobrel::testing
