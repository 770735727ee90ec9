// The line emitter: every piece of MML text of a stream goes through `emit`, which wraps part
// lines at the column option and starts every continuation line with the part letter.
#pragma once

#include <charconv>
#include <concepts>
#include <string_view>
#include <type_traits>

#include "core/converter.h"

namespace tobrel {

inline constexpr const char* FAULT_TEXT_LIMIT = "text of the stream longer than 256 MiB";

// Appends one piece of text, breaking the line before it when it is due. A piece is never split.
void emit_piece(Converter& c, std::string_view piece);

// A piece made of strings and decimal numbers, such as emit(c, "T", tempo). A character array is
// a string literal: its text is all but its closing zero, known without counting.
template <class... Parts>
void emit(Converter& c, const Parts&... parts) {
  if (!c.writes_text) return;
  // The longest piece, a four-value command, has 16 characters.
  char scratch[64];
  char* p = scratch;
  auto put = [&p, &scratch](const auto& part) {
    using Part = std::remove_cvref_t<decltype(part)>;
    if constexpr (std::integral<Part>) {
      p = std::to_chars(p, scratch + sizeof scratch, part).ptr;
    } else {
      std::string_view s;
      if constexpr (std::is_array_v<Part>) {
        s = std::string_view(part, std::extent_v<Part> - 1);
      } else {
        s = std::string_view(part);
      }
      p += s.copy(p, static_cast<std::size_t>(scratch + sizeof scratch - p));
    }
  };
  (put(parts), ...);
  emit_piece(c, {scratch, static_cast<std::size_t>(p - scratch)});
}

}  // namespace tobrel
