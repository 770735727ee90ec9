// The C library's files and streams. A file's bytes go straight into the caller's memory, without
// a buffer of the stream's own; standard output keeps the C library's buffer.
#include "cli/stdio_system.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tobrel {

FileKind StdioSystem::describe(const char* name, std::uint64_t& size) {
  std::error_code failed;
  const std::filesystem::file_status status = std::filesystem::status(name, failed);
  if (failed) return FileKind::unknown;
  if (std::filesystem::is_directory(status)) return FileKind::directory;
  if (!std::filesystem::is_regular_file(status)) return FileKind::other;
  // The size is a second question to the system, so the file may have gone since the first. On
  // failure `size` holds the library's all-ones value, and `unknown` tells the caller not to use
  // it.
  size = std::filesystem::file_size(name, failed);
  return failed ? FileKind::unknown : FileKind::regular;
}

int StdioSystem::open(const char* name) {
  file_ = std::fopen(name, "rb");
  if (file_ == nullptr) return errno;
  // Buffering can only be set before the first read of the stream.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return 0;
}

FileRead StdioSystem::read(std::uint8_t* bytes, std::size_t size) {
  errno = 0;
  FileRead done;
  done.count = std::fread(bytes, 1, size, file_);
  // A short count alone may be just the end of the file, so ferror decides. EIO stands in when the
  // library left errno at 0, since an error of 0 would read as success.
  if (done.count < size && std::ferror(file_) != 0) done.error = errno != 0 ? errno : EIO;
  return done;
}

// Needs an open file: fclose does not accept null.
void StdioSystem::close() {
  std::fclose(file_);
  file_ = nullptr;
}

void StdioSystem::note_out_failure() {
  if (out_error_ == 0) out_error_ = errno != 0 ? errno : EIO;
}

int StdioSystem::write_out(const char* bytes, std::size_t size) {
  if (out_error_ != 0) return out_error_;
  errno = 0;
  if (std::fwrite(bytes, 1, size, stdout) != size) note_out_failure();
  return out_error_;
}

int StdioSystem::flush_out() {
  errno = 0;
  // The stream's error flag is checked too, because a flush with nothing left to write can succeed
  // after an earlier write failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) note_out_failure();
  return out_error_;
}

void StdioSystem::write_err(const char* bytes, std::size_t size) {
  std::fwrite(bytes, 1, size, stderr);
}

std::string StdioSystem::reason(int error) {
  return std::strerror(error);
}

}  // namespace tobrel
