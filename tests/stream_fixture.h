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
  explicit StreamFixture(int part_index = 0, int columns = 78)
      : c(make_converter({columns, false}, {}, {})) {
    c.stream.text = buffer_new();
    reset_stream(c.stream, part_index, columns);
    if (part_index != PATTERN_SECTION) {
      const char head[] = {part_letter(part_index), ' '};
      emit(c, std::string_view(head, sizeof head));
    }
  }
  // The text so far, as it would be printed.
  std::string text() {
    std::string text;
    Output out{[](void* context, const char* bytes, std::size_t size) {
                 static_cast<std::string*>(context)->append(bytes, size);
                 return 0;
               },
               &text};
    buffer_write(c.stream.text, out);
    return text;
  }
};

}  // namespace tobrel::testing
