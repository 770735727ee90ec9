// Types of the tobrel module: the converter of compiled song files (.zek) into MML text.

/** The program's options. */
export interface Options {
  /** Part lines are wrapped so that no line reaches this many characters; 0 or less puts every
   * piece of a part's text on a line of its own (the program's -c). Default 78. */
  columns?: number;
  /** Every length written as a tick count, "%" and the ticks (the program's -t). Default false. */
  ticks?: boolean;
  /** The most bytes of text to return: once the text passes it, the conversion ends at once with
   * its first this many bytes and the status "text-limit", which wins over a fault further on. It
   * protects from songs whose few bytes stand for gigabytes of text. 0, the default, sets no cap. */
  maxText?: number;
  /** Also tell the pieces of the text: the result then has `pieces`. Default false. */
  pieces?: boolean;
}

/** The names of the kinds of pieces, indexed by `Pieces.kind`: "title", "pattern-head",
 * "part-head", "note", "rest", "length", "tie", "octave", "command", "loop", "brace",
 * "loop-point", "pattern-call", "space", "line-end". In a browser, empty until `ready` settles. */
export const pieceKinds: readonly PieceKind[];

export type PieceKind = "title" | "pattern-head" | "part-head" | "note" | "rest" | "length" |
  "tie" | "octave" | "command" | "loop" | "brace" | "loop-point" | "pattern-call" | "space" |
  "line-end";

/** The pieces of a text, one entry a piece in each of three arrays of one length. A piece ends
 * where the next begins; together they cover the whole text, line ends included. */
export interface Pieces {
  /** Where each piece starts in the text: ascending, from 0. */
  start: Uint32Array;
  /** The offset in the song of the event's class byte that made the piece (a note's octave mark,
   * name, length, tie and bar space all name the note's byte); a title's first byte; -1 for
   * heads and line ends. */
  offset: Int32Array;
  /** Each piece's kind, an index into `pieceKinds`. */
  kind: Uint8Array;
}

/** What is wrong with a malformed song, and where. */
export interface Fault {
  /** What is wrong: "unexpected end of file", "call with a count of 0", ... */
  what: string;
  /** Where: "the header", "the first title", "part B (index 1)", ... */
  where: string;
  /** The offset in the song's bytes of the event or field at fault. */
  offset: number;
  /** The line the program prints after "FILE: ": "WHAT in WHERE at offset N". */
  message: string;
}

/** The song was converted: `text` is the program's standard output for the same song and
 * options, as bytes (the text may hold the byte 0 and titles in any encoding). */
export interface Converted {
  status: "ok";
  text: Uint8Array;
  fault: null;
}

/** The song is malformed: `text` stops where the fault was found, and `fault` says what it is. */
export interface Malformed {
  status: "malformed";
  text: Uint8Array;
  fault: Fault;
}

/** The text did not fit in the converter's memory: `text` is empty. */
export interface NoMemory {
  status: "no-memory";
  text: Uint8Array;
  fault: null;
}

/** The text passed `maxText`: `text` holds its first `maxText` bytes, and nothing of the song
 * further on was read, a fault there neither. */
export interface TextLimit {
  status: "text-limit";
  text: Uint8Array;
  fault: null;
}

/** What `convert` returns: narrow it by `status`. */
export type Result = Converted | Malformed | NoMemory | TextLimit;

/** A song's bytes: a Uint8Array (a node Buffer too), an ArrayBuffer, or any view of one (its
 * bytes only, from its offset for its length). */
export type Song = ArrayBuffer | ArrayBufferView;

/** Converts a song. Null or undefined options are the defaults. Throws a TypeError when `song`
 * is none of Song's kinds, or a view whose buffer is detached or was resized to end before the
 * view does, when `options` is not an object (an array neither), or when an option is unknown,
 * of the wrong type or out of its range. In a browser, throws an Error until `ready` settles. */
export function convert(song: Song, options: Options & {pieces: true}): Result & {pieces: Pieces};
export function convert(song: Song, options?: Options | null): Result;

/** An event of a song's stream as the converter's table of event bytes names it. */
export interface EventByte {
  /** "note", "rest", "tempo", "instrument", "volume", "loop_open", ... */
  readonly name: string;
  /** How many operand bytes follow the byte in the stream: 0 to 4. */
  readonly operandSize: number;
}

/** The event that `byte` begins in a part's or a pattern's stream. Throws a TypeError for
 * anything but an integer from 0 to 255; in a browser, an Error until `ready` settles. */
export function eventOf(byte: number): EventByte;

/** The library's words for a status, as the program's diagnostics use them: "converted",
 * "malformed", "out of memory", "text limit reached". Throws a TypeError for anything else; in a
 * browser, an Error until `ready` settles. */
export function statusText(status: Result["status"]): string;

/** The number that `text` gives as the program's -c reads it: after white space and a sign,
 * hexadecimal after "0x", octal after a leading 0, else decimal, up to the first other
 * character; no digits is 0, and a value past 32 bits is held at the nearest limit. A width field
 * read with it reads as the command line. Throws a TypeError for anything but a string; in a
 * browser, an Error until `ready` settles. */
export function readColumns(text: string): number;

/** The version of the converter inside, "MAJOR.MINOR.PATCH"; in a browser, "" until `ready`
 * has settled. */
export const version: string;

/** Settles once the converter can convert. In node it has settled when the import returns, and
 * `convert` works at once; in a browser the wasm is compiled after the import, and `convert`
 * throws an Error until then: `await ready` once before the first call. Rejects when the
 * converter cannot start. */
export const ready: Promise<void>;
