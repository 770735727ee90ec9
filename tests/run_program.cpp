// Spawning the program under test with its output sent to files.
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tobrel::testing {

namespace {

const std::filesystem::path& temp_dir() {
  // Never destroyed, so that the exit handler that removes the folder can still name it.
  static const auto* const dir = [] {
    // mkdtemp overwrites the six X characters in place, so afterwards `pattern` holds the name of
    // the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "tobrel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(temp_dir()); });
    return new std::filesystem::path(pattern);
  }();
  return *dir;
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  // Goes through read_file, so an unreadable file gives an empty vector; a negative char wraps to
  // its byte value, -1 to 255.
  const std::string text = read_file(path);
  return {text.begin(), text.end()};
}

std::string temp_path(const std::string& name) {
  return (temp_dir() / name).string();
}

std::string temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = temp_dir() / name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before a test starts the program.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return name;
}

std::string temp_folder(const std::string& name) {
  std::filesystem::create_directories(temp_dir() / name);
  return name;
}

std::string temp_link(const std::string& name, const std::string& target) {
  // The target is stored as given and need not exist; a relative one is resolved from the folder
  // that holds the link.
  std::filesystem::create_symlink(target, temp_dir() / name);
  return name;
}

namespace {

// Runs the program with standard output on `out_fd`, standard error into a file, and returns its
// exit status and error text; SIGPIPE ignored when `ignore_sigpipe`.
ProgramRun spawn(const std::vector<std::string>& args, int out_fd, std::size_t address_space,
                 bool ignore_sigpipe) {
  const std::filesystem::path err = temp_dir() / "stderr";
  std::vector<char*> argv;
  std::string exe = TOBREL_EXE;
  argv.push_back(exe.data());
  // execv wants pointers to mutable characters, so `argv` points into these copies, which must not
  // change or go away before the call.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // From here relative arguments name files in the temporary folder; a relative program path
    // would be looked up there too.
    if (chdir(temp_dir().c_str()) != 0) _exit(126);
    // The limit and the ignored SIGPIPE both survive execv, so setting them in the child affects
    // the program but not the test process.
    const rlimit limit{address_space, address_space};
    if (address_space > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers inherited from the test
    // process, one of which would remove the temporary folder.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  // A program killed by a signal reports 128 plus its number: SIGABRT, 6, gives 134.
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "",
                    read_file(err.string()), usage.ru_maxrss};
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& args, const std::string& out_path,
                       std::size_t address_space) {
  const std::filesystem::path out =
      out_path.empty() ? temp_dir() / "stdout" : std::filesystem::path(out_path);
  // Opened before the fork, so a relative `out_path` is taken from the test process's own working
  // folder.
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramRun run = spawn(args, out_fd, address_space, false);
  close(out_fd);
  if (out_path.empty()) run.out = read_file(out.string());
  return run;
}

ProgramRun run_program_into_closed_pipe(const std::vector<std::string>& args) {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  // Closed before the fork, so that the child inherits no read end; with one open, writes would
  // not fail with EPIPE.
  close(ends[0]);
  ProgramRun run = spawn(args, ends[1], 0, true);
  close(ends[1]);
  return run;
}

}  // namespace tobrel::testing
