// The system's reasons for a failure in the C library's words, as the program prints them with
// strerror, by the code node names the error with (ENOENT), beside the number the program built
// as WebAssembly gives the same error (its C library numbers errors as WASI does). These are the
// words of GNU libc, for the errors that opening, reading and writing a file can give.
const ERRORS = {
  EPERM: [63, 'Operation not permitted'],
  ENOENT: [44, 'No such file or directory'],
  EINTR: [27, 'Interrupted system call'],
  EIO: [29, 'Input/output error'],
  ENXIO: [60, 'No such device or address'],
  EBADF: [8, 'Bad file descriptor'],
  EAGAIN: [6, 'Resource temporarily unavailable'],
  ENOMEM: [48, 'Cannot allocate memory'],
  EACCES: [2, 'Permission denied'],
  EFAULT: [21, 'Bad address'],
  EBUSY: [10, 'Device or resource busy'],
  EEXIST: [20, 'File exists'],
  ENODEV: [43, 'No such device'],
  ENOTDIR: [54, 'Not a directory'],
  EISDIR: [31, 'Is a directory'],
  EINVAL: [28, 'Invalid argument'],
  ENFILE: [41, 'Too many open files in system'],
  EMFILE: [33, 'Too many open files'],
  ENOTTY: [59, 'Inappropriate ioctl for device'],
  ETXTBSY: [74, 'Text file busy'],
  EFBIG: [22, 'File too large'],
  ENOSPC: [51, 'No space left on device'],
  ESPIPE: [70, 'Illegal seek'],
  EROFS: [69, 'Read-only file system'],
  EPIPE: [64, 'Broken pipe'],
  ENAMETOOLONG: [37, 'File name too long'],
  ENOSYS: [52, 'Function not implemented'],
  ELOOP: [32, 'Too many levels of symbolic links'],
  EOVERFLOW: [61, 'Value too large for defined data type'],
  EDQUOT: [19, 'Disk quota exceeded'],
  ESTALE: [72, 'Stale file handle'],
  ECONNRESET: [15, 'Connection reset by peer'],
  ETIMEDOUT: [73, 'Connection timed out'],
  ENOTCONN: [53, 'Transport endpoint is not connected'],
  ENOBUFS: [42, 'No buffer space available'],
  ENOTSUP: [138, 'Operation not supported'],
  ECANCELED: [11, 'Operation canceled'],
  ENOMEDIUM: [148, 'No medium found'],
  EREMOTEIO: [147, 'Remote I/O error'],
};
// An error the table does not name is carried past the program's numbers with the system's own.
const UNNAMED = 1000;

const WORDS = new Map(Object.values(ERRORS));

/** The program's number for a node error. */
function errorNumber(error) {
  if (Object.hasOwn(ERRORS, error.code)) return ERRORS[error.code][0];
  return UNNAMED + Math.abs(error.errno ?? 0);
}

/** The C library's words for one of the program's error numbers. */
function reason(number) {
  return WORDS.get(number) ?? `Unknown error ${number - UNNAMED}`;
}

module.exports = {errorNumber, reason, ERROR_CODES: Object.keys(ERRORS)};
