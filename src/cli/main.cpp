// tobrel: turns a compiled song file back into MML text.
#include "cli/entry.h"

int main(int argc, char** argv) {
  return tobrel::run(argc, argv);
}
