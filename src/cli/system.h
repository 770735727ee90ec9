// What the program asks of the system: what a file is, its bytes, its two output streams and the
// words for an error number. The program built for a system takes them from the C library
// (stdio_system.cpp); the package's command, the same program built as WebAssembly, takes them
// from node. Every rule the program keeps (what it reads, what it prints and the exit status) is
// made above this interface, once for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tobrel {

enum class FileKind { unknown, directory, regular, other };

struct FileRead {
  std::size_t count = 0;
  int error = 0;  // 0, or the error number of a failed read
};

class System {
 public:
  // What the file named `name` is, and the size of a regular one; `unknown` when the system
  // cannot say, which the opening then explains.
  virtual FileKind describe(const char* name, std::uint64_t& size) = 0;
  // Opens the file for reading, one at a time: 0, or the error number.
  virtual int open(const char* name) = 0;
  // Reads into `bytes` until `size` bytes are read, the file ends or a read fails.
  virtual FileRead read(std::uint8_t* bytes, std::size_t size) = 0;
  virtual void close() = 0;
  // Standard output, buffered as the C library buffers it: the error number of the first failed
  // write, 0 while none has failed; nothing is written after a failure.
  virtual int write_out(const char* bytes, std::size_t size) = 0;
  // Writes out what standard output holds; the first failure's error number, or 0.
  virtual int flush_out() = 0;
  // A diagnostic to standard error; a failure to write it goes unreported, with nowhere to go.
  virtual void write_err(const char* bytes, std::size_t size) = 0;
  // The C library's words for an error number.
  virtual std::string reason(int error) = 0;

 protected:
  System() = default;
  System(const System&) = default;
  System& operator=(const System&) = default;
  ~System() = default;
};

// One diagnostic line: the pieces, then a line feed.
inline void report(System& system, std::initializer_list<std::string_view> pieces) {
  std::string line;
  for (const std::string_view piece : pieces) line += piece;
  line += '\n';
  system.write_err(line.data(), line.size());
}

}  // namespace tobrel
