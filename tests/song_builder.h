// Builds song images for tests, benchmarks and the demo: bytes plus labels for offsets, so that a
// fixture reads like the file format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tobrel::testing {

// Command bytes by what they do.
namespace op {
inline constexpr std::uint8_t END = 0x00;
inline constexpr std::uint8_t LONG_LENGTH = 0x7F;
inline constexpr std::uint8_t REST = 0xE0;
inline constexpr std::uint8_t QUANTIZE = 0xE1;
inline constexpr std::uint8_t END_WITH_LOOP = 0xE2;
inline constexpr std::uint8_t CALL = 0xE3;
inline constexpr std::uint8_t LOOP_OPEN = 0xE4;
inline constexpr std::uint8_t LOOP_CLOSE = 0xE5;
inline constexpr std::uint8_t DETUNE = 0xE6;
inline constexpr std::uint8_t TEMPO = 0xE7;
inline constexpr std::uint8_t INSTRUMENT = 0xE8;
inline constexpr std::uint8_t VOLUME = 0xE9;
inline constexpr std::uint8_t ENVELOPE = 0xEA;
inline constexpr std::uint8_t DETUNE_D = 0xEB;
inline constexpr std::uint8_t NOTE = 0xEC;
inline constexpr std::uint8_t BRACE_OFFSET = 0xED;
inline constexpr std::uint8_t BRACE_OPEN = 0xEE;
inline constexpr std::uint8_t BRACE_CLOSE = 0xEF;
inline constexpr std::uint8_t MODE = 0xF0;
inline constexpr std::uint8_t REGISTER = 0xF1;
inline constexpr std::uint8_t LOOP_BREAK = 0xF6;
inline constexpr std::uint8_t TIE_ON = 0xF8;
inline constexpr std::uint8_t TIE_OFF = 0xF9;
inline constexpr std::uint8_t FINE_VOLUME = 0xFA;
inline constexpr std::uint8_t OCTAVE_SHIFT = 0xFB;
}  // namespace op

// The note byte of note number n (60 is c in octave 4).
constexpr std::uint8_t note(int n) {
  return static_cast<std::uint8_t>(n + 116);
}
// The note byte that calls pattern k in call mode.
constexpr std::uint8_t pattern_call(int k) {
  return static_cast<std::uint8_t>(0x80 + k);
}

class Song {
 public:
  // Any mix of byte values.
  Song& bytes(std::initializer_list<int> values) {
    for (const int v : values) data_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Song& text(const std::string& s, bool terminate = true) {
    data_.insert(data_.end(), s.begin(), s.end());
    if (terminate) data_.push_back(0);
    return *this;
  }
  Song& word(int value) { return bytes({value & 0xFF, (value >> 8) & 0xFF}); }
  // Names the offset of the next byte.
  Song& label(const std::string& name) {
    labels_[name] = data_.size();
    return *this;
  }
  // A 16-bit word holding the offset of a label; "" is the word 0.
  Song& ref(const std::string& name) {
    if (!name.empty()) refs_.emplace_back(data_.size(), name);
    return word(0);
  }
  // The standard header: the part count, one start per part ("" for an absent part), the pattern
  // table and the two titles.
  Song& header(const std::vector<std::string>& parts, const std::string& patterns = "",
               const std::string& title = "", const std::string& title2 = "") {
    if (parts.empty())
      bytes({0, 0});
    else
      bytes({static_cast<int>(parts.size())});
    for (const std::string& p : parts) ref(p);
    return ref(patterns).ref(title).ref(title2);
  }
  // A call of the stream at `target`, `count` times.
  Song& call(const std::string& target, int count) {
    bytes({op::CALL});
    ref(target);
    return bytes({count});
  }
  Song& end_with_loop(const std::string& target) {
    bytes({op::END_WITH_LOOP});
    return ref(target);
  }
  std::size_t size() const { return data_.size(); }
  std::size_t offset(const std::string& name) const { return labels_.at(name); }

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> out = data_;
    for (const auto& [at, name] : refs_) {
      const auto found = labels_.find(name);
      if (found == labels_.end()) throw std::logic_error("no label " + name);
      out[at] = static_cast<std::uint8_t>(found->second & 0xFF);
      out[at + 1] = static_cast<std::uint8_t>((found->second >> 8) & 0xFF);
    }
    return out;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::map<std::string, std::size_t> labels_;
  std::vector<std::pair<std::size_t, std::string>> refs_;
};

}  // namespace tobrel::testing
