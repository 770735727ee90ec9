// The system as the C library gives it, for the program built for a system.
#pragma once

#include <cstdio>

#include "cli/system.h"

namespace tobrel {

class StdioSystem final : public System {
 public:
  FileKind describe(const char* name, std::uint64_t& size) override;
  int open(const char* name) override;
  FileRead read(std::uint8_t* bytes, std::size_t size) override;
  void close() override;
  int write_out(const char* bytes, std::size_t size) override;
  int flush_out() override;
  void write_err(const char* bytes, std::size_t size) override;
  std::string reason(int error) override;

 private:
  std::FILE* file_ = nullptr;
  // The first failure of writing standard output, with the system's reason for it, kept from
  // the call that failed: what runs after it (the library's cleanup, the final flush) may change
  // errno.
  int out_error_ = 0;
  void note_out_failure();
};

}  // namespace tobrel
