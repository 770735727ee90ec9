// In-process conversion with the output captured in memory.
#include "convert.h"

#include "core/converter.h"
#include "document/convert_song.h"
#include "seeds.h"

namespace tobrel::testing {

namespace {

int append(void* context, const char* bytes, std::size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

}  // namespace

Conversion convert(const std::vector<std::uint8_t>& image, int columns, bool ticks) {
  record_seed(image, columns, ticks);
  Conversion result{};
  Converter c;
  c.columns = columns;
  c.ticks = ticks;
  c.image = image;
  c.out = {append, &result.out};
  result.status = convert_song(c) == Status::ok ? 0 : 2;
  if (c.fault.what != nullptr) result.fault = fault_line(c.fault);
  return result;
}

}  // namespace tobrel::testing
