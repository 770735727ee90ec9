// Where the document goes: a function of the caller's that takes the text piece by piece and may
// ask to stop. Once it has asked, nothing more is handed to it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tobrel {

// Returns nonzero to stop the conversion.
using WriteFn = int (*)(void* context, const char* bytes, std::size_t size);

struct Output {
  WriteFn write = nullptr;
  void* context = nullptr;
  bool stopped = false;
};

inline void write_out(Output& out, std::string_view bytes) {
  if (out.stopped || bytes.empty()) return;
  out.stopped = out.write(out.context, bytes.data(), bytes.size()) != 0;
}

}  // namespace tobrel
