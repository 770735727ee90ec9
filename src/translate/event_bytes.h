// The table of the bytes that begin an event of a stream: for each byte its name, the operands
// that follow it and how its text is made. The walker tells the bytes apart by its class tests and
// named bytes, takes each event's full way by its event and checks the operands against it; the
// tests hold the class tests, the song builder's names, the fuzz dictionary and the README's table
// of bytes to it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace tobrel {

// How the walker handles an event, and so how its text is made.
enum class Event : std::uint8_t {
  terminator,     // ends the stream, or one pass of a called stream
  length,         // the byte is the current length
  long_length,    // the current length from the operand
  note,           // a note, or in call mode the call of a pattern
  rest,           // a note in all but its byte
  quantize,       // the letter and a value computed from the operand
  end_with_loop,  // ends a part's stream, naming where its loop begins
  call,           // walks the stream at the target count times
  loop_open,      // the letter; the loop's count is kept for the close
  loop_close,     // the letter and the count of the open
  value,          // the letter and the operands as read, separated by commas
  note_command,   // a note named by the operand
  brace_offset,   // the companion's distance for the notes of brace groups
  brace_open,     // the letter; the notes that follow are written by name
  brace_close,    // the letter with the group's length and tie mark
  call_mode,      // the letter and the operand, which says whether note bytes call patterns
  tie_on,         // every length is followed by "&" ...
  tie_off,        // ... until this
  octave_shift,   // "(" or ")" and the operand's magnitude
  skip,           // operands skipped, no text
};

inline constexpr std::size_t EVENT_COUNT = static_cast<std::size_t>(Event::skip) + 1;

// What follows the byte: u8 and s8 are one byte, unsigned or signed, u16 a little-endian word.
enum class Operands : std::uint8_t {
  none,
  u8,
  s8,
  u16,
  u16_u8,  // a target and a count
  four_u8,
  s8_byte,  // a value and a byte skipped
  one_byte,
  two_bytes,
};

constexpr std::uint32_t operand_size(Operands operands) {
  switch (operands) {
    case Operands::none: return 0;
    case Operands::u8:
    case Operands::s8:
    case Operands::one_byte: return 1;
    case Operands::u16:
    case Operands::s8_byte:
    case Operands::two_bytes: return 2;
    case Operands::u16_u8: return 3;
    case Operands::four_u8: return 4;
  }
  return 0;
}

struct EventByte {
  std::string_view name;
  Event event = Event::skip;
  Operands operands = Operands::none;
  char letter = '\0';  // the text's first character, for the events that write one

  // The letter as a text of its own.
  constexpr std::string_view letter_text() const { return {&letter, 1}; }
};

// The bytes from `first` to `last` begin the same event.
struct EventRange {
  std::uint8_t first;
  std::uint8_t last;
  EventByte event;
};

inline constexpr EventRange EVENT_RANGES[] = {
    {0x00, 0x00, {"terminator", Event::terminator, Operands::none, '\0'}},
    {0x01, 0x7E, {"length", Event::length, Operands::none, '\0'}},
    {0x7F, 0x7F, {"long_length", Event::long_length, Operands::u8, '\0'}},
    {0x80, 0xDF, {"note", Event::note, Operands::none, '\0'}},
    {0xE0, 0xE0, {"rest", Event::rest, Operands::none, '\0'}},
    {0xE1, 0xE1, {"quantize", Event::quantize, Operands::u8, 'q'}},
    {0xE2, 0xE2, {"end_with_loop", Event::end_with_loop, Operands::u16, '\0'}},
    {0xE3, 0xE3, {"call", Event::call, Operands::u16_u8, '\0'}},
    {0xE4, 0xE4, {"loop_open", Event::loop_open, Operands::u8, '['}},
    {0xE5, 0xE5, {"loop_close", Event::loop_close, Operands::none, ']'}},
    {0xE6, 0xE6, {"detune", Event::value, Operands::s8, '_'}},
    {0xE7, 0xE7, {"tempo", Event::value, Operands::u8, 'T'}},
    {0xE8, 0xE8, {"instrument", Event::value, Operands::u8, '@'}},
    {0xE9, 0xE9, {"volume", Event::value, Operands::u8, 'V'}},
    {0xEA, 0xEA, {"envelope", Event::value, Operands::four_u8, 'E'}},
    {0xEB, 0xEB, {"detune_d", Event::value, Operands::s8, 'D'}},
    {0xEC, 0xEC, {"note_command", Event::note_command, Operands::u8, '\0'}},
    {0xED, 0xED, {"brace_offset", Event::brace_offset, Operands::s8_byte, '\0'}},
    {0xEE, 0xEE, {"brace_open", Event::brace_open, Operands::none, '{'}},
    {0xEF, 0xEF, {"brace_close", Event::brace_close, Operands::none, '}'}},
    {0xF0, 0xF0, {"call_mode", Event::call_mode, Operands::u8, '='}},
    {0xF1, 0xF1, {"register", Event::value, Operands::four_u8, 'Y'}},
    {0xF2, 0xF2, {"skip_one", Event::skip, Operands::one_byte, '\0'}},
    {0xF3, 0xF5, {"skip_two", Event::skip, Operands::two_bytes, '\0'}},
    {0xF6, 0xF6, {"loop_break", Event::value, Operands::none, ':'}},
    {0xF7, 0xF7, {"ignored", Event::skip, Operands::none, '\0'}},
    {0xF8, 0xF8, {"tie_on", Event::tie_on, Operands::none, '\0'}},
    {0xF9, 0xF9, {"tie_off", Event::tie_off, Operands::none, '\0'}},
    {0xFA, 0xFA, {"fine_volume", Event::value, Operands::u8, 'v'}},
    {0xFB, 0xFB, {"octave_shift", Event::octave_shift, Operands::s8, '\0'}},
    {0xFC, 0xFF, {"ignored", Event::skip, Operands::none, '\0'}},
};

// The event of every byte, from the ranges, which cover each byte once.
inline constexpr std::array<EventByte, 256> EVENT_BYTES = [] {
  std::array<EventByte, 256> table{};
  std::array<bool, 256> covered{};
  for (const EventRange& range : EVENT_RANGES) {
    for (int b = range.first; b <= range.last; ++b) {
      if (covered[static_cast<std::size_t>(b)]) throw std::logic_error("a byte in two ranges");
      covered[static_cast<std::size_t>(b)] = true;
      table[static_cast<std::size_t>(b)] = range.event;
    }
  }
  for (const bool c : covered) {
    if (!c) throw std::logic_error("a byte in no range");
  }
  return table;
}();

// What the walker dispatches on, a byte for each event byte: its event, and how many operand
// bytes follow it.
struct EventCase {
  Event event;
  std::uint8_t operand_size;
};

inline constexpr std::array<EventCase, 256> EVENT_CASES = [] {
  std::array<EventCase, 256> cases{};
  for (std::size_t b = 0; b < cases.size(); ++b) {
    cases[b] = {EVENT_BYTES[b].event,
                static_cast<std::uint8_t>(operand_size(EVENT_BYTES[b].operands))};
  }
  return cases;
}();

// The first byte of the table with the name; a name not in it does not compile where a constant
// is needed.
constexpr std::uint8_t event_byte(std::string_view name) {
  for (std::size_t b = 0; b < EVENT_BYTES.size(); ++b) {
    if (EVENT_BYTES[b].name == name) return static_cast<std::uint8_t>(b);
  }
  throw std::invalid_argument("no event byte of that name");
}

inline constexpr std::uint8_t TERMINATOR = event_byte("terminator");
inline constexpr std::uint8_t LONG_LENGTH = event_byte("long_length");
inline constexpr std::uint8_t FIRST_NOTE = event_byte("note");
// The first command, the rest, is a note in all but its byte.
inline constexpr std::uint8_t REST_BYTE = event_byte("rest");
inline constexpr std::uint8_t END_WITH_LOOP = event_byte("end_with_loop");
inline constexpr std::uint8_t BRACE_OPEN = event_byte("brace_open");
inline constexpr std::uint8_t BRACE_CLOSE = event_byte("brace_close");
inline constexpr std::uint8_t TIE_ON = event_byte("tie_on");
inline constexpr std::uint8_t TIE_OFF = event_byte("tie_off");

// The class tests of the bytes of many values, which the walker tells apart by their ranges.
constexpr bool is_note_byte(std::uint8_t b) {
  return b >= FIRST_NOTE && b < REST_BYTE;
}

constexpr bool is_length_byte(std::uint8_t b) {
  return b > TERMINATOR && b < LONG_LENGTH;
}

// The length of a long length byte, from the byte `d` after it: 0x7F to 0x17E ticks.
constexpr int long_length(std::uint8_t d) {
  return d >= LONG_LENGTH ? d : d + 256;
}

// A note byte b is note b - 116, so 0x80 is note 12, c in octave 0.
inline constexpr int NOTE_BYTE_BIAS = 116;

// The note bytes call the patterns 0 to 95 in call mode.
inline constexpr int CALLED_PATTERN_COUNT = REST_BYTE - FIRST_NOTE;

}  // namespace tobrel
