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

// Relative, so that every program built with the builder finds it without the library's folders.
#include "../src/translate/event_bytes.h"

namespace tobrel::testing {

// Event bytes by what they do, from the walker's table of event bytes.
namespace op {
inline constexpr std::uint8_t END = event_byte("terminator");
inline constexpr std::uint8_t LONG_LENGTH = event_byte("long_length");
inline constexpr std::uint8_t REST = event_byte("rest");
inline constexpr std::uint8_t QUANTIZE = event_byte("quantize");
inline constexpr std::uint8_t END_WITH_LOOP = event_byte("end_with_loop");
inline constexpr std::uint8_t CALL = event_byte("call");
inline constexpr std::uint8_t LOOP_OPEN = event_byte("loop_open");
inline constexpr std::uint8_t LOOP_CLOSE = event_byte("loop_close");
inline constexpr std::uint8_t DETUNE = event_byte("detune");
inline constexpr std::uint8_t TEMPO = event_byte("tempo");
inline constexpr std::uint8_t INSTRUMENT = event_byte("instrument");
inline constexpr std::uint8_t VOLUME = event_byte("volume");
inline constexpr std::uint8_t ENVELOPE = event_byte("envelope");
inline constexpr std::uint8_t DETUNE_D = event_byte("detune_d");
inline constexpr std::uint8_t NOTE = event_byte("note_command");
inline constexpr std::uint8_t BRACE_OFFSET = event_byte("brace_offset");
inline constexpr std::uint8_t BRACE_OPEN = event_byte("brace_open");
inline constexpr std::uint8_t BRACE_CLOSE = event_byte("brace_close");
inline constexpr std::uint8_t MODE = event_byte("call_mode");
inline constexpr std::uint8_t REGISTER = event_byte("register");
inline constexpr std::uint8_t LOOP_BREAK = event_byte("loop_break");
inline constexpr std::uint8_t TIE_ON = event_byte("tie_on");
inline constexpr std::uint8_t TIE_OFF = event_byte("tie_off");
inline constexpr std::uint8_t FINE_VOLUME = event_byte("fine_volume");
inline constexpr std::uint8_t OCTAVE_SHIFT = event_byte("octave_shift");
}  // namespace op

// The note byte of note number n (60 is c in octave 4).
constexpr std::uint8_t note(int n) {
  return static_cast<std::uint8_t>(n + NOTE_BYTE_BIAS);
}
// The note byte that calls pattern k in call mode.
constexpr std::uint8_t pattern_call(int k) {
  return static_cast<std::uint8_t>(FIRST_NOTE + k);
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
