// Types of the tobrel module: the converter of compiled song files (.zek) into MML text.

/** The program's options. */
export interface Options {
  /** Part lines are wrapped so that no line reaches this many characters; 0 or less puts every
   * piece of a part's text on a line of its own (the program's -c). Default 78. */
  columns?: number;
  /** Every length written as a tick count, "%" and the ticks (the program's -t). Default false. */
  ticks?: boolean;
  /** The most bytes of text to return: a text that would be longer is cut after this many bytes,
   * with the status "text-limit". It protects from songs whose few bytes stand for gigabytes of
   * text. 0, the default, sets no cap. */
  maxText?: number;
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

export interface Result {
  /** "ok": converted; "malformed": the text stops where the fault was found; "no-memory": the
   * text did not fit in the converter's memory, and none is returned; "text-limit": the text
   * would have passed `maxText`, and its first `maxText` bytes are returned. */
  status: "ok" | "malformed" | "no-memory" | "text-limit";
  /** The program's standard output for the same song and options, as bytes: the text may hold
   * the byte 0 and titles in any encoding. */
  text: Uint8Array;
  /** Set when the status is "malformed", null otherwise. */
  fault: Fault | null;
}

/** Converts a song. Throws a TypeError when `song` is not a Uint8Array or an option is unknown,
 * of the wrong type or out of its range. */
export function convert(song: Uint8Array, options?: Options): Result;

/** The version of the converter inside, "MAJOR.MINOR.PATCH". */
export const version: string;
