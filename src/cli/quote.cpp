// Quoting for the shell: the name in single quotes, each run of control characters in a $'...'
// of its own with C escapes, a single quote as '\''.
#include "cli/quote.h"

#include <cstring>

namespace tobrel {

namespace {

bool is_control(unsigned char ch) {
  return ch < 0x20 || ch == 0x7F;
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
  bool any_control = false;
  for (std::size_t i = 0; i < size; ++i) any_control = any_control || is_control(bytes[i]);
  if (!any_control) return name;

  std::string out = "'";
  bool escaping = false;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char ch = bytes[i];
    if (is_control(ch)) {
      if (!escaping) out += "'$'";
      escaping = true;
      append_escape(out, ch);
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '\'';
  return out;
}

}  // namespace tobrel
