// The line emitter: every piece of MML text of a stream goes through `emit`, which wraps part
// lines at the column option and starts every continuation line with the part letter.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "core/converter.h"

namespace tobrel {

inline constexpr const char* FAULT_TEXT_LIMIT = "text of the stream longer than 256 MiB";

// One part of a piece of text: a text, or a number written in decimal. Nothing else makes a
// part, so a character array has to say how long it is, and a character or a truth value is not
// taken for a number.
class PiecePart {
 public:
  // Implicit, so that a piece reads as its parts: emit(c, {"T"sv, tempo}).
  PiecePart(std::string_view text) : text_(text) {}    // NOLINT(google-explicit-constructor)
  PiecePart(std::int32_t number) : is_number_(true) {  // NOLINT(google-explicit-constructor)
    // The digits have room for every 32-bit number, so the conversion cannot fail.
    const std::to_chars_result written =
        std::to_chars(digits_.data(), digits_.data() + digits_.size(), number);
    digit_count_ = static_cast<std::uint8_t>(written.ptr - digits_.data());
  }
  PiecePart(char) = delete;
  PiecePart(bool) = delete;

  std::string_view view() const {
    return is_number_ ? std::string_view(digits_.data(), digit_count_) : text_;
  }

 private:
  // A sign and digits10 + 1 digits.
  static constexpr std::size_t MAX_DIGITS = std::numeric_limits<std::int32_t>::digits10 + 2;

  std::string_view text_;
  std::array<char, MAX_DIGITS> digits_{};
  std::uint8_t digit_count_ = 0;
  bool is_number_ = false;
};

// Appends one piece of text, the parts in order, breaking the line before it when it is due. A
// piece is never split, and may be of any length.
void emit_piece(Converter& c, std::initializer_list<PiecePart> parts);

// The same without the quick path; `size` is the sum of the parts' sizes.
void emit_in_full(Converter& c, std::initializer_list<PiecePart> parts, std::size_t size);

inline void emit(Converter& c, std::initializer_list<PiecePart> parts) {
  if (c.writes_text) emit_piece(c, parts);
}

// Appends a short text when no line break is due and the buffer has room at hand, one comparison
// for each; returns false, appending nothing, for the full way to decide.
inline bool emit_quickly(Converter& c, const ShortText& t) {
  if (c.walk.force_break || c.walk.column + t.size >= c.columns ||
      !buffer_append_short(c.text, t)) {
    return false;
  }
  c.walk.column += t.size;
  return true;
}

// The same as emit for a short text, with the common case in line.
inline void emit(Converter& c, const ShortText& t) {
  if (c.writes_text && !emit_quickly(c, t)) emit_in_full(c, {t.view()}, t.size);
}

}  // namespace tobrel
