/* tobrel: turns a compiled song file (.zek) back into MML text.
 *
 * The library converts a song held in memory and hands the text to the caller, in order, either
 * piece by piece through a write function or whole in one block. The text is exactly what the
 * tobrel program prints on standard output for the same song and options (with "\n" line ends),
 * also for a malformed song, whose text stops where the fault was found.
 *
 * Rules that hold for every function:
 * - The library never writes to standard output or standard error, keeps no state between calls,
 *   never throws an exception through this interface, never aborts, and never reads outside the
 *   song's bytes.
 * - Two threads may convert two songs at the same time; they share nothing. One song's bytes may
 *   be converted by several threads at once, since the library only reads them.
 * - The song's bytes belong to the caller, who keeps them alive for the length of the call.
 *
 * This header compiles as C99 and as C++. */
#ifndef TOBREL_TOBREL_H
#define TOBREL_TOBREL_H

#include <stddef.h>
#include <stdint.h>

#include "tobrel/version.h" /* TOBREL_VERSION_MAJOR, _MINOR, _PATCH and TOBREL_VERSION */

#if defined(_WIN32) && defined(TOBREL_SHARED_BUILD)
#define TOBREL_API __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define TOBREL_API __attribute__((visibility("default")))
#else
#define TOBREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library that is running, "MAJOR.MINOR.PATCH": compare it with
 * TOBREL_VERSION to learn whether the program runs with the library it was built against. The
 * text is static and must not be freed. */
TOBREL_API const char* tobrel_version(void);

/* The results of a conversion. */
typedef enum tobrel_status {
  TOBREL_OK = 0,          /* the song was converted; all of its text was written */
  TOBREL_MALFORMED = 1,   /* the song is malformed: the text up to the fault was written, and
                             the fault record, when given, says what is wrong and where */
  TOBREL_STOPPED = 2,     /* the write function returned nonzero; nothing was written after it */
  TOBREL_NO_MEMORY = 3,   /* memory ran out; the text written so far is incomplete */
  TOBREL_BAD_ARGUMENT = 4 /* a required pointer was null, or the song's size is past
                             PTRDIFF_MAX; nothing was read or written */
} tobrel_status;

/* The options of the program's command line. */
typedef struct tobrel_options {
  /* Part lines are wrapped so that no line reaches this many characters. 0 or less puts every
   * piece of a part's text on a line of its own. Default 78. */
  int32_t columns;
  /* Nonzero: every length is written as a tick count, "%" and the ticks. Default 0. */
  int ticks;
} tobrel_options;

/* Fills `options` with the defaults: columns 78, ticks 0. Does nothing when `options` is null. */
TOBREL_API void tobrel_default_options(tobrel_options* options);

/* What is wrong with a malformed song. The texts are zero-terminated and live in the record. */
typedef struct tobrel_fault {
  char what[64];     /* what is wrong: "unexpected end of file", "call with a count of 0", ... */
  char where[64];    /* where: "the header", "the first title", "part B (index 1)",
                        "pattern abg (index 27)", ... */
  uint32_t offset;   /* the offset in the song's bytes of the event or field at fault */
  char message[192]; /* the line the program prints after "FILE: ": "WHAT in WHERE at offset N" */
} tobrel_fault;

/* Receives the next `size` bytes of the text (never zero; the bytes may include 0 and bytes
 * above 0x7F). Returns 0 to go on, nonzero to stop the conversion at once. */
typedef int (*tobrel_write_fn)(void* context, const char* bytes, size_t size);

/* Converts the song of `size` bytes at `song` and hands its text to `write`, with `context`, in
 * order and in pieces of any size.
 * - `song` may be null only when `size` is 0 (an empty file, which is malformed).
 * - `options` null means the defaults.
 * - `fault` may be null; when given it is cleared, and filled in when the result is
 *   TOBREL_MALFORMED.
 * Returns TOBREL_BAD_ARGUMENT, reading and writing nothing, when `write` is null, `song` is null
 * with a size above 0, or `size` is above PTRDIFF_MAX (no array is that large: a size taken from
 * -1, say). */
TOBREL_API tobrel_status tobrel_convert(const unsigned char* song, size_t size,
                                        const tobrel_options* options, tobrel_write_fn write,
                                        void* context, tobrel_fault* fault);

/* Converts like tobrel_convert and returns the whole text in one block that the library
 * allocates: `*text` points at it and `*text_size` is its size in bytes. The text may hold the
 * byte 0; a zero byte follows it, not counted in the size, so a text without one may also be
 * read as a C string. The caller releases the block with tobrel_free, also after
 * TOBREL_MALFORMED, where it holds the text before the fault.
 * On TOBREL_NO_MEMORY and TOBREL_BAD_ARGUMENT, `*text` is null and `*text_size` 0.
 * `text` and `text_size` must not be null (TOBREL_BAD_ARGUMENT); the other arguments are as for
 * tobrel_convert. */
TOBREL_API tobrel_status tobrel_convert_to_memory(const unsigned char* song, size_t size,
                                                  const tobrel_options* options, char** text,
                                                  size_t* text_size, tobrel_fault* fault);

/* Releases a text returned by tobrel_convert_to_memory. Does nothing when `text` is null. */
TOBREL_API void tobrel_free(char* text);

#ifdef __cplusplus
}
#endif

#endif /* TOBREL_TOBREL_H */
