// Quoting for the shell: the name in single quotes, each run of bytes that are not printable text
// in a $'...' of its own with C escapes, a single quote as '\''.
#include "cli/quote.h"

#include <cstring>

namespace tobrel {

namespace {

bool in_range(unsigned char ch, unsigned char low, unsigned char high) {
  return ch >= low && ch <= high;
}

struct CodePoints {
  char32_t low;
  char32_t high;
};

// Characters that are well-formed UTF-8 and yet escaped: the C1 controls, which some terminals
// take as the start of an escape sequence, and the format and bidirectional controls (zero-width
// characters, marks of direction, embeddings, overrides and isolates, the line and paragraph
// separators, the byte order mark), which would reorder the diagnostic's line on a terminal,
// split it, or hide what the name holds.
constexpr CodePoints ESCAPED[] = {
    {0x80, 0x9F},     {0x61C, 0x61C},   {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF},
};

bool escaped(char32_t code_point) {
  for (const CodePoints& range : ESCAPED) {
    if (code_point >= range.low && code_point <= range.high) return true;
  }
  return false;
}

// The length of the printable character that begins at `at`, or 0 when the byte there must be
// escaped: an ASCII control, a byte that does not begin a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points past U+10FFFF included), or the first byte of a character of
// `ESCAPED`. The bytes after an escaped one are judged afresh, so every byte of a broken sequence,
// and of an escaped character, is escaped.
std::size_t printable_length(const unsigned char* bytes, std::size_t size, std::size_t at) {
  const unsigned char lead = bytes[at];
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size - at < length || !in_range(bytes[at + 1], low, high)) return 0;
  // The lead byte's bits below its length mark, then six bits from each byte after it.
  char32_t code_point = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!in_range(bytes[at + i], 0x80, 0xBF)) return 0;
    code_point = (code_point << 6) | (bytes[at + i] & 0x3FU);
  }
  return escaped(code_point) ? 0 : length;
}

void append_escape(std::string& out, unsigned char ch) {
  const char* const named = "\a\b\t\n\v\f\r";
  const char* const letters = "abtnvfr";
  const char* const found = ch != 0 ? std::strchr(named, ch) : nullptr;
  out += '\\';
  if (found != nullptr) {
    out += letters[found - named];
    return;
  }
  out += static_cast<char>('0' + ((ch >> 6) & 7));
  out += static_cast<char>('0' + ((ch >> 3) & 7));
  out += static_cast<char>('0' + (ch & 7));
}

}  // namespace

std::string diagnostic_name(const char* name) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(name);
  const std::size_t size = std::strlen(name);
  bool all_printable = true;
  for (std::size_t i = 0; i < size && all_printable;) {
    const std::size_t length = printable_length(bytes, size, i);
    all_printable = length != 0;
    i += length;
  }
  if (all_printable) return name;

  std::string out = "'";
  bool escaping = false;
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = printable_length(bytes, size, i);
    if (length == 0) {
      if (!escaping) out += "'$'";
      escaping = true;
      append_escape(out, bytes[i]);
      ++i;
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (bytes[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(name + i, length);
    }
    i += length;
  }
  out += '\'';
  return out;
}

}  // namespace tobrel
