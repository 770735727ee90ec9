// The state of a stream's walk that its text depends on, kept by the layers that own each part:
// the walk's own (`WalkState`), the line emitter's (`LineState`) and the document's loop point,
// which the stream's record holds beside them. A pass of a called stream reads and writes all of
// them, besides the image and the loop stack; the cache of repeated passes keys on them through
// the declared lists of their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tobrel {

// The bit of the call mode's operand with which note bytes call patterns instead of playing notes.
inline constexpr std::uint8_t CALL_MODE_PATTERNS = 1;

// What sets the notes of a stream apart from their plain form (the octave mark, the name, the
// length with the tie mark, the bar space), a bit each; none for the plain form. One test tells a
// plain note from all the others.
namespace note_form {
inline constexpr std::uint8_t IN_BRACE = 1;        // a brace group is open: notes by name alone
inline constexpr std::uint8_t CALLS_PATTERNS = 2;  // note bytes call patterns, by the call mode
inline constexpr std::uint8_t NO_LENGTH = 4;       // before any length: notes name their octave
// The caller asked for the pieces of the text: every note takes the writer's way out of line,
// which tells them, so that the plain form's way tests nothing for them.
inline constexpr std::uint8_t TOLD = 8;
}  // namespace note_form

// The default values are the state every stream starts from.
struct WalkState {
  std::int32_t cur_length = 4;  // ticks of the next note; 0 while the form has NO_LENGTH
  std::int32_t octave = -1;     // of the last note written, -1 before the first
  std::int32_t brace_offset = 0;
  std::int32_t brace_length = 0;  // the last length set inside a brace group
  std::int32_t bar_pos = 0;       // ticks since the last bar line
  std::uint8_t form = 0;          // the bits of note_form
  bool tie = false;
  bool operator==(const WalkState&) const = default;
};

// The line being written: the bytes that still fit on it before it reaches the column option.
// Below 0 when the next piece starts a new line, whatever its size: a break was requested, or the
// line is at the column option already. The size of a piece decides alone whether it breaks the
// line, so nothing else of the line needs keeping.
struct LineState {
  std::int64_t room = 0;
  bool operator==(const LineState&) const = default;
};

// The room of a line on which a break is due.
inline constexpr std::int64_t BREAK_DUE = -1;

// Calls `f` on every field of the state, each once, in order. The count of fields is checked
// against the record's own, so that a field added to the record and not here does not compile.
template <class State, class F>
requires std::is_same_v<std::remove_const_t<State>, WalkState>
constexpr void for_each_field(State& w, F&& f) {
  f(w.cur_length);
  f(w.octave);
  f(w.brace_offset);
  f(w.brace_length);
  f(w.bar_pos);
  f(w.form);
  f(w.tie);
}

template <class State, class F>
requires std::is_same_v<std::remove_const_t<State>, LineState>
constexpr void for_each_field(State& line, F&& f) {
  f(line.room);
}

namespace field_count_detail {

// Converts to any field's type, so that a record can be initialized with as many as it has fields.
struct AnyField {
  template <class T>
  constexpr operator T() const {
    return T{};
  }
};

template <class T, class... Fields>
constexpr std::size_t aggregate_fields() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
    return aggregate_fields<T, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}

}  // namespace field_count_detail

// How many fields the record's for_each_field names.
template <class T>
constexpr std::size_t listed_field_count() {
  T record{};
  std::size_t count = 0;
  for_each_field(record, [&count](auto&) { ++count; });
  return count;
}

// The 32-bit words that the fields of a state take, each field in words of its own.
template <class State>
constexpr std::size_t state_words() {
  State record{};
  std::size_t words = 0;
  for_each_field(record, [&words](const auto& field) {
    words += (sizeof field + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
  });
  return words;
}

// Stores the fields of `state` as words from `at` on, which moves past them: the same fields give
// the same words, and the words hold nothing else.
template <class State>
constexpr void put_words(const State& state, std::uint32_t*& at) {
  for_each_field(state, [&at](const auto& field) {
    auto value = static_cast<std::uint64_t>(field);
    for (std::size_t k = 0; k < sizeof field; k += sizeof(std::uint32_t)) {
      *at++ = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  });
}

static_assert(field_count_detail::aggregate_fields<WalkState>() == listed_field_count<WalkState>(),
              "every field of WalkState is listed in its for_each_field");
static_assert(field_count_detail::aggregate_fields<LineState>() == listed_field_count<LineState>(),
              "every field of LineState is listed in its for_each_field");

}  // namespace tobrel
