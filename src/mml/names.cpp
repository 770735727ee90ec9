// Note and pattern names.
#include "mml/names.h"

namespace tobrel {

std::string_view note_name(int note) {
  if (note == REST) return "r";
  return NOTE_NAMES[static_cast<std::size_t>(((note % 12) + 12) % 12)];
}

PatternName pattern_name(std::uint64_t index) {
  PatternName name{};
  do {
    name.letters[name.size++] = static_cast<char>('a' + index % 26);
    index /= 26;
  } while (index != 0 && name.size < 16);
  name.letters[name.size] = '\0';
  return name;
}

}  // namespace tobrel
