// Names in the MML text: notes, patterns and part letters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tobrel {

// Semitone order; sharps are written with "+", flats never.
inline constexpr std::array<std::string_view, 12> NOTE_NAMES = {"c",  "c+", "d",  "d+", "e",  "f",
                                                                "f+", "g",  "g+", "a",  "a+", "b"};

inline constexpr int REST = -1;

// "r" for the rest; any other note by its pitch class, also below note 0. Inline: it is called
// for every note.
constexpr std::string_view note_name(int note) {
  if (note == REST) return "r";
  return NOTE_NAMES[static_cast<std::size_t>(((note % 12) + 12) % 12)];
}

// Up to 16 lower-case letters, least significant first: 0 is "a", 26 is "ab".
struct PatternName {
  char letters[17];
  std::uint8_t size;
  std::string_view view() const { return {letters, size}; }
};

constexpr PatternName pattern_name(std::uint64_t index) {
  PatternName name{};
  do {
    name.letters[name.size++] = static_cast<char>('a' + index % 26);
    index /= 26;
  } while (index != 0 && name.size < 16);
  name.letters[name.size] = '\0';
  return name;
}

// The part's letter is the character 65 + index, modulo 256: index 191 gives the byte 0.
inline char part_letter(int part_index) {
  return static_cast<char>(static_cast<std::uint8_t>(65 + part_index));
}

}  // namespace tobrel
