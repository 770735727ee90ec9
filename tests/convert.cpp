// In-process conversion with the output captured in memory.
#include "convert.h"

#include <cstdio>
#include <cstdlib>

#include "core/converter.h"
#include "document/convert_song.h"
#include "seeds.h"

namespace tobrel::testing {

Conversion convert(const std::vector<std::uint8_t>& image, int columns, bool ticks) {
  record_seed(image, columns, ticks);
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  Converter c;
  c.columns = columns;
  c.ticks = ticks;
  c.image = image;
  c.out = out;
  Conversion result{convert_song(c), {}, {}};
  std::fclose(out);
  result.out.assign(data, size);
  std::free(data);
  if (c.fault.what != nullptr) {
    result.fault = std::string(c.fault.what) + " in " + c.fault.where + " at offset " +
                   std::to_string(c.fault.offset);
  }
  return result;
}

}  // namespace tobrel::testing
