// The page's worker reads the interface's records straight out of the wasm heap by offset (in
// worker.js); the build stops here if the header ever moves a field it reads.
#include <cstddef>

#include "tobrel/tobrel.h"

static_assert(sizeof(tobrel_options) == 8 && offsetof(tobrel_options, columns) == 0 &&
              offsetof(tobrel_options, ticks) == 4);
static_assert(sizeof(tobrel_fault) == 324 && offsetof(tobrel_fault, message) == 132);
static_assert(sizeof(size_t) == 4 && sizeof(char*) == 4);
