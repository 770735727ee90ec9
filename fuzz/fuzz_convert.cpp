// The fuzz target: converts the input's song with the options of its first byte, and checks what
// every conversion must satisfy whatever the bytes. A broken property aborts with a message, which
// libFuzzer reports like a crash and keeps the input for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/converter.h"
#include "document/convert_song.h"
#include "document/header.h"
#include "document/sections.h"
#include "fuzz_input.h"
#include "mml/names.h"

namespace {

using namespace tobrel;

[[noreturn]] void broken(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The converter's output, which either keeps what is written, or compares it with a text written
// before without keeping it: outputs can run to hundreds of megabytes.
class Sink {
 public:
  explicit Sink(const std::string* expected = nullptr) : expected_(expected) {}

  Output output() { return {&Sink::write, this}; }
  // What was written since the last take; the sink then starts again empty.
  std::string take() { return std::exchange(kept_, {}); }
  // Whether everything written is the expected text, all of it.
  bool matches() const { return !differs_ && written_ == expected_->size(); }

 private:
  static int write(void* context, const char* data, std::size_t size) {
    Sink& sink = *static_cast<Sink*>(context);
    if (sink.expected_ == nullptr) {
      sink.kept_.append(data, size);
    } else if (!sink.differs_) {
      sink.differs_ = sink.expected_->compare(sink.written_, size, data, size) != 0;
    }
    sink.written_ += size;
    return 0;
  }

  const std::string* expected_;
  std::string kept_;
  std::size_t written_ = 0;
  bool differs_ = false;
};

Converter set_up(const fuzzing::Options& options, const std::vector<std::uint8_t>& image,
                 Sink& sink) {
  return make_converter({options.columns, options.ticks}, image, sink.output());
}

struct Run {
  Status status;
  std::string fault;
};

Run convert(const fuzzing::Options& options, const std::vector<std::uint8_t>& image, Sink& sink) {
  Converter c = set_up(options, image, sink);
  const Status status = convert_song(c);
  if (status == Status::stopped) broken("a conversion stops only when its output asks");
  if ((status == Status::malformed) != (c.fault.what != nullptr)) {
    broken("a fault is recorded exactly when the song is malformed");
  }
  return {status, c.fault.what != nullptr ? fault_line(c.fault) : std::string()};
}

// Reads one piece of part text. Part text is written in pieces: a note or rest with its length
// and tie, an octave change, a command with its values, a pattern call, a bar space, the loop
// marker. A line may pass the column only when it holds a single piece after its prefix, since
// every other piece is put on a new line when it does not fit.
class PieceReader {
 public:
  explicit PieceReader(std::string_view s) : s_(s) {}

  bool single_piece() {
    if (s_ == " " || s_ == " L ") return true;
    if (at_end()) return false;
    const char first = s_[i_++];
    switch (first) {
      case '<':
      case '>':
      case '[':
      case '{':
      case ':': return at_end();
      case 'o':
      case ']':
      case '_':
      case 'T':
      case '@':
      case 'V':
      case 'D':
      case '=':
      case 'v':
      case '(':
      case ')':
      case 'q': return number() && at_end();
      case 'E':
      case 'Y':
        return number() && eat(',') && number() && eat(',') && number() && eat(',') && number() &&
               at_end();
      case '?': return eat('o') && number() && note_name() && tie_and_end();
      case '!': return pattern_name() && length() && at_end();
      case '}': return length() && tie_and_end();
      default: --i_; return note_name() && length() && tie_and_end();
    }
  }

 private:
  bool at_end() const { return i_ == s_.size(); }
  bool tie_and_end() {
    eat('&');
    return at_end();
  }
  bool eat(char ch) {
    if (at_end() || s_[i_] != ch) return false;
    ++i_;
    return true;
  }
  bool digits() {
    const std::size_t from = i_;
    while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > from;
  }
  bool number() {
    eat('-');
    return digits();
  }
  // A length is optional: a note value, or "%" and the ticks.
  bool length() {
    if (eat('%')) return digits();
    digits();
    return true;
  }
  bool note_name() {
    if (eat('r')) return true;
    if (at_end() || s_[i_] < 'a' || s_[i_] > 'g') return false;
    ++i_;
    eat('+');
    return true;
  }
  // Lower-case letters, the last of which is the "g" that follows every pattern name.
  bool pattern_name() {
    const std::size_t from = i_;
    while (!at_end() && s_[i_] >= 'a' && s_[i_] <= 'z') ++i_;
    return i_ - from >= 2 && s_[i_ - 1] == 'g';
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// A part block is its lines, each with the part letter and a space in front and a line feed at the
// end, then an empty line. The letter may be any byte, a line feed included, so lines are found by
// their prefix, and no piece but the line head holds the letter.
void check_block(std::string_view block, char letter, std::int32_t columns) {
  if (block.size() < 2 || block.substr(block.size() - 2) != "\n\n") {
    broken("a part block ends with an empty line", block);
  }
  std::string_view rest = block.substr(0, block.size() - 1);
  const char head[] = {letter, ' '};
  const std::string_view prefix(head, sizeof head);
  // Where the line head itself does not fit, the block opens with the break made before it, and
  // the first line is the prefix and the head: the letter twice.
  if (columns <= 2) {
    const std::string head_line = '\n' + std::string(prefix) + std::string(prefix) + '\n';
    if (rest.substr(0, head_line.size()) != head_line) {
      broken("the block opens with a break and the head when the head does not fit", block);
    }
    rest.remove_prefix(head_line.size());
  }
  while (!rest.empty()) {
    if (rest.substr(0, 2) != prefix) broken("every part line begins with its letter and a space");
    const std::size_t end = rest.find('\n', 2);
    if (end == std::string_view::npos) broken("every part line ends with a line feed");
    const std::string_view line = rest.substr(0, end);
    if (static_cast<std::int64_t>(line.size()) > std::int64_t{columns} - 1 &&
        !PieceReader(line.substr(2)).single_piece()) {
      broken("a part line passes the column only with a single piece", line);
    }
    rest.remove_prefix(end + 1);
  }
}

// Converts each present part on its own, last part first, and checks its lines. A block depends
// only on its own stream, so the blocks must also be the end of the whole document, `out`.
void check_parts_alone(const fuzzing::Options& options, const std::vector<std::uint8_t>& image,
                       const std::string& out) {
  Sink sink;
  Converter c = set_up(options, image, sink);
  if (!read_header(c)) broken("a converted song's header reads");
  c.stream.text = buffer_new();
  std::size_t end = out.size();
  LoopGuess guess;
  for (int i = c.song.part_count - 1; i >= 0; --i) {
    if (c.song.part_starts[static_cast<std::size_t>(i)] == 0) continue;
    if (!write_part_block(c, guess, i)) broken("a part of a converted song converts on its own");
    const std::string block = sink.take();
    check_block(block, part_letter(i), options.columns);
    if (block.size() > end || out.compare(end - block.size(), block.size(), block) != 0) {
      broken("a part block is the same on its own as in the document", block);
    }
    end -= block.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzzing::Options options = fuzzing::decode_options(data[0]);
  const std::vector<std::uint8_t> image(data + 1, data + size);

  Sink first_out;
  const Run first = convert(options, image, first_out);
  const std::string out = first_out.take();
  Sink second_out(&out);
  const Run second = convert(options, image, second_out);
  if (first.status != second.status || first.fault != second.fault || !second_out.matches()) {
    broken("a song converts the same twice", first.fault + " / " + second.fault);
  }
  if (first.status == Status::ok) check_parts_alone(options, image, out);
  return 0;
}
