// The table of event bytes against the other places that list the bytes: the fuzz dictionary and
// the README's table of bytes. (The song builder's names come from the table itself.)
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "translate/event_bytes.h"

namespace tobrel {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bytes of a dictionary value: characters as they stand, "\xHH" escapes as bytes.
std::vector<std::uint8_t> dictionary_bytes(const std::string& value) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value.compare(i, 2, "\\x") == 0) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(value.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(value[i]));
    }
  }
  return bytes;
}

// The longest name of the table that the entry's name is, or begins with and a "_"; "" for none.
std::string event_named_by(const std::string& entry) {
  std::string found;
  for (const EventByte& e : EVENT_BYTES) {
    const std::string name(e.name);
    if ((entry == name || entry.rfind(name + "_", 0) == 0) && name.size() > found.size()) {
      found = name;
    }
  }
  return found;
}

TEST(EventBytes, FuzzDictionaryEntriesAreWholeEventsOfTheTable) {
  std::istringstream lines(read_file(TOBREL_SOURCE_DIR "/fuzz/tobrel.dict"));
  std::set<std::string> named;
  int entries = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find("=\"");
    ASSERT_TRUE(equals != std::string::npos && line.back() == '"') << line;
    ++entries;
    const std::string name = line.substr(0, equals);
    const std::vector<std::uint8_t> bytes =
        dictionary_bytes(line.substr(equals + 2, line.size() - equals - 3));
    if (name.rfind("header_", 0) == 0) continue;
    const std::string event = event_named_by(name);
    if (!event.empty()) {
      named.insert(event);
      EXPECT_EQ(EVENT_BYTES[bytes.at(0)].name, event) << name;
      EXPECT_EQ(bytes.size(), 1 + operand_size(EVENT_BYTES[bytes[0]].operands)) << name;
    } else {
      // A sequence: every event whole, with its operands.
      std::size_t at = 0;
      while (at < bytes.size()) at += 1 + operand_size(EVENT_BYTES[bytes[at]].operands);
      EXPECT_EQ(at, bytes.size()) << name;
    }
  }
  EXPECT_GT(entries, 0);
  for (const EventByte& e : EVENT_BYTES) {
    EXPECT_EQ(named.count(std::string(e.name)), 1U) << "no entry for " << e.name;
  }
}

// How the README says an event's operands, for each layout.
Operands operands_of(const std::string& words) {
  const std::pair<const char*, Operands> forms[] = {
      {"u16 target, u8 count", Operands::u16_u8},
      {"s8 k, one byte skipped", Operands::s8_byte},
      {"four u8", Operands::four_u8},
      {"u16", Operands::u16},
      {"u8", Operands::u8},
      {"s8", Operands::s8},
      {"one byte", Operands::one_byte},
      {"two bytes", Operands::two_bytes},
  };
  for (const auto& [form, operands] : forms) {
    if (words.rfind(form, 0) == 0) return operands;
  }
  EXPECT_EQ(words, "") << "operands the test does not know";
  return Operands::none;
}

// Each row names its bytes (`E7`, `F3`, `F4`, `F5` or `01`–`7E`), their operands and their text,
// which opens with the table's letter where it has one.
TEST(EventBytes, ReadmeTableOfBytesMatchesTheTable) {
  const std::string readme = read_file(TOBREL_SOURCE_DIR "/README.md");
  std::map<int, int> rows_of_byte;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    // "| bytes | operands | text |", the bytes in backticks.
    const std::size_t second = line.find(" | ", 2);
    const std::size_t third = second == std::string::npos ? second : line.find("| ", second + 3);
    if (line.rfind("| `", 0) != 0 || third == std::string::npos || line.size() < third + 4 ||
        line.compare(line.size() - 2, 2, " |") != 0) {
      continue;
    }
    const std::string bytes = line.substr(2, second - 2);
    std::string words = line.substr(second + 3, third - second - 3);
    while (!words.empty() && words.back() == ' ') words.pop_back();
    const std::string text = line.substr(third + 2, line.size() - third - 4);
    // Each byte, or range of bytes (`01`–`7E`), in backticks.
    for (std::size_t at = bytes.find('`'); at != std::string::npos && at + 3 < bytes.size();
         at = bytes.find('`', at + 4)) {
      const int first = std::stoi(bytes.substr(at + 1, 2), nullptr, 16);
      int last = first;
      const std::string dash = "–`";
      if (bytes.compare(at + 4, dash.size(), dash) == 0) {
        at += 4 + dash.size() - 1;
        last = std::stoi(bytes.substr(at + 1, 2), nullptr, 16);
      }
      for (int b = first; b <= last; ++b) {
        const EventByte& e = EVENT_BYTES[static_cast<std::size_t>(b)];
        ++rows_of_byte[b];
        EXPECT_EQ(operands_of(words), e.operands) << line;
        if (e.letter != '\0') {
          const std::string mark = {'`', e.letter, '`'};
          EXPECT_EQ(text.compare(0, mark.size(), mark), 0) << line;
        }
      }
    }
  }
  for (int b = 0; b < 256; ++b) EXPECT_EQ(rows_of_byte[b], 1) << "byte " << b;
}

// The walker's class tests use the bytes the table names.
TEST(EventBytes, ClassesOfTheTable) {
  for (int b = 0; b < 256; ++b) {
    const Event event = EVENT_BYTES[static_cast<std::size_t>(b)].event;
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(event == Event::length, is_length_byte(byte)) << b;
    EXPECT_EQ(event == Event::note, is_note_byte(byte)) << b;
  }
}

}  // namespace
}  // namespace tobrel
