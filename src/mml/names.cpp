// Pattern names.
#include "mml/names.h"

namespace tobrel {

PatternName pattern_name(std::uint64_t index) {
  PatternName name{};
  // The letter is stored before the test, so index 0 still gives one; 28 gives 2, then 1: "cb".
  do {
    name.letters[name.size++] = static_cast<char>('a' + index % 26);
    index /= 26;
  } while (index != 0 && name.size < 16);
  name.letters[name.size] = '\0';
  return name;
}

}  // namespace tobrel
