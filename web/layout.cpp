// The package's module reads and writes the interface's records straight in the wasm heap by
// offset (package/tobrel.js); the build stops here if the header ever moves a field it uses.
#include <cstddef>

#include "tobrel/tobrel.h"

static_assert(sizeof(tobrel_options) == 24 && offsetof(tobrel_options, columns) == 4 &&
              offsetof(tobrel_options, ticks) == 8 && offsetof(tobrel_options, max_text) == 16);
static_assert(sizeof(tobrel_fault) == 328 && offsetof(tobrel_fault, what) == 4 &&
              offsetof(tobrel_fault, where) == 68 && offsetof(tobrel_fault, offset) == 132 &&
              offsetof(tobrel_fault, message) == 136);
static_assert(sizeof(tobrel_text) == 20 && offsetof(tobrel_text, data) == 4 &&
              offsetof(tobrel_text, length) == 12 && offsetof(tobrel_text, pieces) == 16);
static_assert(sizeof(tobrel_pieces) == 24 && offsetof(tobrel_pieces, start) == 4 &&
              offsetof(tobrel_pieces, offset) == 8 && offsetof(tobrel_pieces, kind) == 12 &&
              offsetof(tobrel_pieces, count) == 20);
static_assert(sizeof(size_t) == 4 && sizeof(char*) == 4);
