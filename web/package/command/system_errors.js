// The system's reasons for a failure in the C library's words, as the program prints them with
// strerror: node names the error by its code (ENOENT) and words it otherwise. These are the
// texts of GNU libc, for the errors that opening, reading and writing a file can give.
const REASONS = {
  EPERM: 'Operation not permitted',
  ENOENT: 'No such file or directory',
  EINTR: 'Interrupted system call',
  EIO: 'Input/output error',
  ENXIO: 'No such device or address',
  EBADF: 'Bad file descriptor',
  EAGAIN: 'Resource temporarily unavailable',
  ENOMEM: 'Cannot allocate memory',
  EACCES: 'Permission denied',
  EFAULT: 'Bad address',
  EBUSY: 'Device or resource busy',
  EEXIST: 'File exists',
  ENODEV: 'No such device',
  ENOTDIR: 'Not a directory',
  EISDIR: 'Is a directory',
  EINVAL: 'Invalid argument',
  ENFILE: 'Too many open files in system',
  EMFILE: 'Too many open files',
  ENOTTY: 'Inappropriate ioctl for device',
  ETXTBSY: 'Text file busy',
  EFBIG: 'File too large',
  ENOSPC: 'No space left on device',
  ESPIPE: 'Illegal seek',
  EROFS: 'Read-only file system',
  EPIPE: 'Broken pipe',
  ENAMETOOLONG: 'File name too long',
  ENOSYS: 'Function not implemented',
  ELOOP: 'Too many levels of symbolic links',
  EOVERFLOW: 'Value too large for defined data type',
  EDQUOT: 'Disk quota exceeded',
  ESTALE: 'Stale file handle',
  ECONNRESET: 'Connection reset by peer',
  ETIMEDOUT: 'Connection timed out',
  ENOTCONN: 'Transport endpoint is not connected',
  ENOBUFS: 'No buffer space available',
  ENOTSUP: 'Operation not supported',
  ECANCELED: 'Operation canceled',
  ENOMEDIUM: 'No medium found',
  EREMOTEIO: 'Remote I/O error',
};

/** The words for a node error with a code, or for one of the codes above. */
export function reason(error) {
  const code = typeof error === 'string' ? error : error.code;
  if (Object.hasOwn(REASONS, code)) return REASONS[code];
  // Node gives the system's number negated where it has no name for it.
  return `Unknown error ${Math.abs(error.errno ?? 0)}`;
}

export const REASON_CODES = Object.keys(REASONS);
