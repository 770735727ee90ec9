// The program as the package's command runs it (package/command/tobrel.js): the program's own
// entry, built as WebAssembly, over the files and streams that node opens, reads and writes for
// it. The command hands them in as the module's `host`; everything else, from the command line to
// the last diagnostic, is the program's.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/entry.h"
#include "cli/system.h"

// The host's functions, each a call into the command's own. Sizes are at most 2 GiB here, where
// they stay positive 32-bit numbers in JavaScript.
EM_JS(int, host_describe, (const char* name, double* size),
      { return Module.host.describe(name, size); });
EM_JS(int, host_open, (const char* name), { return Module.host.open(name); });
EM_JS(std::size_t, host_read, (std::uint8_t * bytes, std::size_t size, int* error),
      { return Module.host.read(bytes, size, error); });
EM_JS(void, host_close, (), { Module.host.close(); });
EM_JS(int, host_write, (int stream, const char* bytes, std::size_t size),
      { return Module.host.write(stream, bytes, size); });
EM_JS(void, host_reason, (int error, char* words, std::size_t size),
      { Module.host.reason(error, words, size); });

namespace {

constexpr int STDOUT = 1;
constexpr int STDERR = 2;
// As much of standard output as the C library's stdio would gather before a write.
constexpr std::size_t OUTPUT_BUFFER = std::size_t{1} << 16;
// Longer than any of the C library's words for an error.
constexpr std::size_t REASON_ROOM = 128;

class HostSystem final : public tobrel::System {
 public:
  tobrel::FileKind describe(const char* name, std::uint64_t& size) override {
    double bytes = 0;
    const int kind = host_describe(name, &bytes);
    size = static_cast<std::uint64_t>(bytes);
    return static_cast<tobrel::FileKind>(kind);
  }
  int open(const char* name) override { return host_open(name); }
  tobrel::FileRead read(std::uint8_t* bytes, std::size_t size) override {
    tobrel::FileRead done;
    done.count = host_read(bytes, size, &done.error);
    return done;
  }
  void close() override { host_close(); }
  int write_out(const char* bytes, std::size_t size) override {
    if (out_error_ != 0) return out_error_;
    if (held_.size() + size > OUTPUT_BUFFER && flush_out() != 0) return out_error_;
    if (size >= OUTPUT_BUFFER) {
      out_error_ = host_write(STDOUT, bytes, size);
    } else {
      held_.insert(held_.end(), bytes, bytes + size);
    }
    return out_error_;
  }
  int flush_out() override {
    if (out_error_ == 0 && !held_.empty())
      out_error_ = host_write(STDOUT, held_.data(), held_.size());
    held_.clear();
    return out_error_;
  }
  void write_err(const char* bytes, std::size_t size) override { host_write(STDERR, bytes, size); }
  std::string reason(int error) override {
    char words[REASON_ROOM] = {};
    host_reason(error, words, sizeof words);
    return words;
  }

 private:
  std::vector<char> held_;
  int out_error_ = 0;
};

}  // namespace

// Runs the program on the arguments; returns its exit status.
extern "C" int tobrel_command(int argc, const char* const* argv) {
  HostSystem system;
  return tobrel::run(argc, argv, system);
}
