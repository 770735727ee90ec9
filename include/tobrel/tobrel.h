/* tobrel: turns a compiled song file (.zek) back into MML text.
 *
 * The library converts a song held in memory and hands the text to the caller, in order, either
 * piece by piece through a write function or whole in one block. The text is exactly what the
 * tobrel program prints on standard output for the same song and options (with "\n" line ends),
 * also for a malformed song, whose text stops where the fault was found; a cap on the text
 * (options->max_text, which the program never sets) cuts it at that many bytes.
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
  TOBREL_OK = 0,           /* the song was converted; all of its text was written */
  TOBREL_MALFORMED = 1,    /* the song is malformed: the text up to the fault was written, and
                              the fault record, when given, says what is wrong and where */
  TOBREL_STOPPED = 2,      /* the write function returned nonzero; nothing was written after it */
  TOBREL_NO_MEMORY = 3,    /* memory ran out; the text written so far is incomplete */
  TOBREL_BAD_ARGUMENT = 4, /* a required pointer was null, the song's size is past PTRDIFF_MAX,
                              or a record's size is wrong; nothing was read or written */
  TOBREL_TEXT_LIMIT = 5    /* the text passed options->max_text: exactly its first max_text
                              bytes were written, and the conversion ended at once, before any
                              fault the song holds further on */
} tobrel_status;

/* Names a status in a few words: "converted", "malformed", "out of memory", ... The text is
 * static and never null; a value outside the enum gives "unknown status". */
TOBREL_API const char* tobrel_status_text(tobrel_status status);

/* Names the event that the byte `byte` begins in a part's or a pattern's stream, as the
 * library's table of event bytes names it: "note", "rest", "tempo", "instrument", "loop_open",
 * ..., and sets `*operand_size`, when `operand_size` is not null, to the number of operand bytes
 * that follow the byte in the stream (0 to 4). A reader of a song's bytes can so tell each event
 * and its operands apart. The text is static and never null. */
TOBREL_API const char* tobrel_event_name(unsigned char byte, uint32_t* operand_size);

/* The records below begin with their size, so that they can grow in later minor versions without
 * breaking the programs compiled before: a caller sets `size` to the sizeof of the record as its
 * header declared it, and the library reads (or writes) no byte past that size. Fields that a
 * caller's record is too short to hold, because they came in a later version than the caller's
 * header, take their defaults. A size smaller than that of the record as it first came (in 2.0
 * for the options and the fault; in 2.1 for tobrel_text, whose first layout ends before its
 * `pieces`, and tobrel_pieces), or larger than the library's own record, is TOBREL_BAD_ARGUMENT:
 * it catches a record that was never set up.
 *
 * Programs compiled against 1.x, whose records had no size, are kept off this library by its
 * SONAME, libtobrel.so.2: they go on running with libtobrel.so.1 where that is installed, and
 * are rebuilt against this header to run with 2.x. */

/* The options of a conversion. Fill the record with tobrel_default_options, then change what
 * you need: the call sets `size` as well. */
typedef struct tobrel_options {
  /* sizeof(tobrel_options) as the caller was compiled; set by tobrel_default_options. */
  uint32_t size;
  /* Part lines are wrapped so that no line reaches this many characters. At 2 or less every
   * piece of a part's text starts a line of its own, the part's head (its letter and a space)
   * too: the block begins with an empty line, then "A A " for part A, then a line for each
   * piece. Default 78. */
  int32_t columns;
  /* Nonzero: every length is written as a tick count, "%" and the ticks. Default 0. */
  int32_t ticks;
  /* The most bytes of text the conversion hands over, in all: once the text passes it, the
   * conversion ends at once with exactly its first max_text bytes and TOBREL_TEXT_LIMIT, whatever
   * the song holds further on, a fault too. It protects a caller from songs whose few bytes
   * stand for gigabytes of text, which it spares the time of making as well as the memory. 0, the
   * default, sets no cap (the program sets none).
   * 4 bytes of padding lie before it on x86_64 and wasm32. */
  uint64_t max_text;
} tobrel_options; /* offsets: size 0, columns 4, ticks 8, max_text 16; sizeof 24 on x86_64 and
                     wasm32 */

/* Fills `options` with the defaults: size sizeof(tobrel_options), columns 78, ticks 0,
 * max_text 0. Does nothing when `options` is null. */
TOBREL_API void tobrel_default_options(tobrel_options* options);

/* What is wrong with a malformed song. The texts are zero-terminated and live in the record. */
typedef struct tobrel_fault {
  uint32_t size;     /* set by the caller to sizeof(tobrel_fault) before the call */
  char what[64];     /* what is wrong: "unexpected end of file", "call with a count of 0", ... */
  char where[64];    /* where: "the header", "the first title", "part B (index 1)",
                        "pattern abg (index 27)", ... */
  uint32_t offset;   /* the offset in the song's bytes of the event or field at fault */
  char message[192]; /* the line the program prints after "FILE: ": "WHAT in WHERE at offset N" */
} tobrel_fault;      /* offsets: what 4, where 68, offset 132, message 136; sizeof 328 */

/* Receives the next `size` bytes of the text (never zero; the bytes may include 0 and bytes
 * above 0x7F). Returns 0 to go on, nonzero to stop the conversion at once. */
typedef int (*tobrel_write_fn)(void* context, const char* bytes, size_t size);

/* Converts the song of `size` bytes at `song` and hands its text to `write`, with `context`, in
 * order and in pieces of any size.
 * - `song` may be null only when `size` is 0 (an empty file, which is malformed).
 * - `options` null means the defaults; otherwise `options->size` must be right (see above).
 * - `fault` may be null; when given, its `size` must be right, and the record is cleared (all
 *   but `size`) and filled in when the result is TOBREL_MALFORMED.
 * Returns TOBREL_BAD_ARGUMENT, reading and writing nothing, when `write` is null, `song` is null
 * with a size above 0, `size` is above PTRDIFF_MAX (no array is that large: a size taken from
 * -1, say), or a record's size is wrong (of the record, only its size is read then). */
TOBREL_API tobrel_status tobrel_convert(const unsigned char* song, size_t size,
                                        const tobrel_options* options, tobrel_write_fn write,
                                        void* context, tobrel_fault* fault);

/* Converts like tobrel_convert and returns the whole text in one block that the library
 * allocates: `*text` points at it and `*text_size` is its size in bytes. The text may hold the
 * byte 0; a zero byte follows it, not counted in the size, so a text without one may also be
 * read as a C string. The caller releases the block with tobrel_free, also after
 * TOBREL_MALFORMED, where it holds the text before the fault, and after TOBREL_TEXT_LIMIT,
 * where it holds the first max_text bytes of the text.
 * On TOBREL_NO_MEMORY and TOBREL_BAD_ARGUMENT, `*text` is null and `*text_size` 0.
 * `text` and `text_size` must not be null (TOBREL_BAD_ARGUMENT); the other arguments are as for
 * tobrel_convert. */
TOBREL_API tobrel_status tobrel_convert_to_memory(const unsigned char* song, size_t size,
                                                  const tobrel_options* options, char** text,
                                                  size_t* text_size, tobrel_fault* fault);

/* Releases a text returned by tobrel_convert_to_memory, or the block of a tobrel_text. Does
 * nothing when `text` is null. */
TOBREL_API void tobrel_free(char* text);

/* The kinds of the pieces of a text (see tobrel_pieces). */
typedef enum tobrel_piece_kind {
  TOBREL_PIECE_TITLE = 0,         /* a title line: "#Title " or "#Title2 " and the title */
  TOBREL_PIECE_PATTERN_HEAD = 1,  /* "!!ag " before a pattern's definition */
  TOBREL_PIECE_PART_HEAD = 2,     /* the part's letter and the space that open a line */
  TOBREL_PIECE_NOTE = 3,          /* a note's name */
  TOBREL_PIECE_REST = 4,          /* a rest's name */
  TOBREL_PIECE_LENGTH = 5,        /* a note value, or "%" and ticks, also after "}" */
  TOBREL_PIECE_TIE = 6,           /* "&" */
  TOBREL_PIECE_OCTAVE = 7,        /* "o4", ">", "<", "?o4" */
  TOBREL_PIECE_COMMAND = 8,       /* a command's letter and numbers: "T132", "E1,2,3,4", "(1" */
  TOBREL_PIECE_LOOP = 9,          /* "[" and "]3" */
  TOBREL_PIECE_BRACE = 10,        /* "{" and "}" */
  TOBREL_PIECE_LOOP_POINT = 11,   /* " L " */
  TOBREL_PIECE_PATTERN_CALL = 12, /* "!abg" */
  TOBREL_PIECE_SPACE = 13,        /* a bar space */
  TOBREL_PIECE_LINE_END = 14      /* line feeds, and the empty line after a block */
} tobrel_piece_kind;

/* Names a kind of piece: "title", "pattern-head", "part-head", "note", "rest", "length", "tie",
 * "octave", "command", "loop", "brace", "loop-point", "pattern-call", "space", "line-end". The
 * text is static; a value outside the enum gives null, so that the names can be listed. */
TOBREL_API const char* tobrel_piece_kind_text(int kind);

/* The pieces of a text, one entry a piece in each of three arrays that the caller keeps like the
 * block of a tobrel_text: set it up empty, `size` sizeof(tobrel_pieces) and the rest zero, and
 * pass it again and again through tobrel_text's `pieces`; the library grows the arrays only when
 * a text has more pieces than `capacity`, never releases them, and the caller releases each with
 * tobrel_free when done. A piece ends where the next begins; the pieces cover the whole text, in
 * order, line ends included. With pieces a conversion takes longer, and at most 12 bytes of
 * memory a piece beyond the text. */
typedef struct tobrel_pieces {
  uint32_t size;   /* set by the caller to sizeof(tobrel_pieces) */
  uint32_t* start; /* where each piece starts in the text: ascending, the first at 0 */
  int32_t* offset; /* the offset in the song of the event's class byte that made the piece (all
                      of a note's pieces name its byte, "]3" the loop's end, "}4" the brace's
                      close, " L " the event at the loop point), a title's first byte; -1 for
                      heads and line ends */
  uint8_t* kind;   /* a tobrel_piece_kind */
  size_t capacity; /* the entries that each array holds; 0 when the three are null */
  size_t count;    /* set by the call: the pieces of the text */
} tobrel_pieces;   /* offsets: start 8, offset 16, kind 24, capacity 32, count 40, sizeof 48 on
                      x86_64; start 4, offset 8, kind 12, capacity 16, count 20, sizeof 24 on
                      wasm32 */

/* A block that the caller keeps from one conversion to the next, so that converting again takes
 * no fresh memory for the text. Set it up empty, `size` sizeof(tobrel_text) and the rest zero,
 * and pass it to tobrel_convert_into again and again: the library grows the block only when a
 * text needs more than `capacity` bytes, and never releases it. A grown block takes the old one's
 * place in the record; the caller releases the last one with tobrel_free when done with it. */
typedef struct tobrel_text {
  uint32_t size;   /* set by the caller to sizeof(tobrel_text); of the sizes before it, only
                      that of its first layout, without `pieces` (32 on x86_64, 16 on wasm32) */
  char* data;      /* the block, or null: one that this library allocated, never the caller */
  size_t capacity; /* the bytes at `data`; 0 when `data` is null */
  size_t length;   /* set by the call: the size of the text at `data`, without its closing zero */
  /* The pieces of the text, filled in by the call, or null (the default) for none. */
  tobrel_pieces* pieces;
} tobrel_text; /* offsets: data 8, capacity 16, length 24, pieces 32, sizeof 40 on x86_64;
                  data 4, capacity 8, length 12, pieces 16, sizeof 20 on wasm32 */

/* Converts like tobrel_convert_to_memory, into the caller's block `text`. The text may hold the
 * byte 0; a zero byte follows it at data[length], not counted in `length`. The block holds the
 * text after TOBREL_OK, TOBREL_MALFORMED (the text before the fault) and TOBREL_TEXT_LIMIT (the
 * first max_text bytes of the text), and `text->pieces`, when given, its pieces: those of the
 * text written, and no more. Pieces start within 32 bits: with pieces, a text that would pass
 * 4 GiB - 1 bytes ends there as at a max_text of that many bytes.
 * On TOBREL_NO_MEMORY `length` is 0, and so is the pieces' `count`; `data` and `capacity` name
 * the block as it was or as far as it grew, which is still the caller's, to pass again or to
 * release, and so do the pieces' arrays.
 * Returns TOBREL_BAD_ARGUMENT, writing nothing, when `text` is null, its `size` is wrong, `data`
 * is null with a `capacity` above 0, the pieces' `size` is wrong or one of their arrays null
 * with a `capacity` above 0, or an argument is wrong as for tobrel_convert. */
TOBREL_API tobrel_status tobrel_convert_into(const unsigned char* song, size_t size,
                                             const tobrel_options* options, tobrel_text* text,
                                             tobrel_fault* fault);

#ifdef __cplusplus
}
#endif

#endif /* TOBREL_TOBREL_H */
