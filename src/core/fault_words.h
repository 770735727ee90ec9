// The words of a fault that names a limit, made from the limit's constant: each limit is written
// once, and its words follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tobrel {

// A fault's words with the terminating zero; a fault is told by the address of its words.
struct FaultWords {
  char text[64] = {};
};

// `before`, the decimal digits of `number`, then `after`. Words that do not fit do not compile.
constexpr FaultWords words_with_number(std::string_view before, std::uint64_t number,
                                       std::string_view after) {
  FaultWords words;
  std::size_t at = 0;
  for (const char ch : before) words.text[at++] = ch;
  char digits[20] = {};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) words.text[at++] = digits[--count];
  for (const char ch : after) words.text[at++] = ch;
  words.text[at] = '\0';
  return words;
}

}  // namespace tobrel
