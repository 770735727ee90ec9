/* A program in C that uses the tobrel library: converts the song file named on its command line
 * to standard output, and reports a malformed song on standard error, like the tobrel program.
 * A second argument caps the text at that many bytes, as a service that converts songs from
 * strangers would. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "tobrel/tobrel.h"

static int write_stdout(void* context, const char* bytes, size_t size) {
  (void)context;
  return fwrite(bytes, 1, size, stdout) == size ? 0 : 1;
}

/* The whole file in a block of malloc's; NULL, with errno saying why, when it cannot be read,
 * also when memory runs out before its end: a part of a song is not the song. */
static unsigned char* read_song(const char* name, size_t* size) {
  FILE* file = fopen(name, "rb");
  unsigned char* song = NULL;
  size_t capacity = 0;
  int error = 0;
  *size = 0;
  if (file == NULL) return NULL;
  for (;;) {
    if (*size == capacity) {
      const size_t larger = capacity * 2 + 4096;
      unsigned char* grown = realloc(song, larger);
      if (grown == NULL) {
        error = ENOMEM;
        break;
      }
      song = grown;
      capacity = larger;
    }
    const size_t n = fread(song + *size, 1, capacity - *size, file);
    *size += n;
    if (n == 0) break;
  }
  if (error == 0 && ferror(file)) error = errno != 0 ? errno : EIO;
  fclose(file);
  if (error != 0) {
    free(song);
    errno = error;
    return NULL;
  }
  return song;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: %s FILENAME.zek [MAX_TEXT]\n", argv[0]);
    return 2;
  }
  size_t size = 0;
  unsigned char* song = read_song(argv[1], &size);
  if (song == NULL) {
    perror(argv[1]);
    return 1;
  }
  tobrel_options options;
  tobrel_default_options(&options);
  if (argc == 3) options.max_text = strtoull(argv[2], NULL, 10);
  tobrel_fault fault;
  fault.size = sizeof fault;
  const tobrel_status status = tobrel_convert(song, size, &options, write_stdout, NULL, &fault);
  free(song);
  if (fflush(stdout) != 0) return 1;
  switch (status) {
    case TOBREL_OK: return 0;
    case TOBREL_MALFORMED: fprintf(stderr, "%s: %s\n", argv[1], fault.message); return 2;
    default: fprintf(stderr, "%s: %s\n", argv[1], tobrel_status_text(status)); return 1;
  }
}
