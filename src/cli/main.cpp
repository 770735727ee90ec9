// tobrel: turns a compiled song file back into MML text.
#include "cli/entry.h"
#include "cli/stdio_system.h"

int main(int argc, char** argv) {
  tobrel::StdioSystem system;
  return tobrel::run(argc, argv, system);
}
