// Times the converter against `cat` of its own output, both with standard output on /dev/null,
// the way a shell runs `tobrel SONG > /dev/null`. The runs are interleaved (the order of the pair
// alternates from one repetition to the next) so that a busy spell of the machine hits both
// alike. Usage: time_runs REPS TOBREL DIR NAME...; for each NAME it runs TOBREL NAME.zek and
// cat NAME.mml inside DIR and prints one line: NAME, then the median, first and third quartile of
// the converter's times, of cat's times (both in ms), and of the per-repetition ratio. After
// `--`, a command of its own (its name and arguments, run inside DIR) takes cat's place, such as
// node on an empty module beside the package's command.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The program that a command name runs, found once in PATH as a shell finds it and keeps it: each
// run is then spawned by its path, without trying again the folders of PATH before it. (Nine
// folders before `cat`'s, tried at each run, made it 1.4 % slower.)
std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= folders.size();) {
    std::size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    // Built with += rather than folder + "/" + name, which GCC 12 warns about wrongly.
    std::string candidate = to > from ? folders.substr(from, to - from) : ".";
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return name;
}

// Wall time of one run, spawn to exit, in milliseconds.
double time_one(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "time_runs: %s %s failed\n", argv[0], argv[1]);
    std::exit(1);
  }
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Quartiles {
  double q1, median, q3;
};

Quartiles quartiles(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&v](double q) { return v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)]; };
  return {at(0.25), at(0.5), at(0.75)};
}

void print(const Quartiles& q) {
  std::printf(" %.4g %.4g %.4g", q.median, q.q1, q.q3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || chdir(argv[3]) != 0) {
    std::fprintf(stderr, "usage: time_runs REPS TOBREL DIR NAME... [-- COMMAND ARG...]\n");
    return 2;
  }
  const int reps = std::atoi(argv[1]);
  const std::string tobrel = argv[2];
  const std::string cat = find_in_path("cat");
  char** const end = std::find(argv + 4, argv + argc, std::string("--"));
  const std::vector<std::string> names(argv + 4, end);
  std::vector<std::string> against(end == argv + argc ? end : end + 1, argv + argc);
  if (!against.empty()) against.front() = find_in_path(against.front());
  struct Series {
    std::vector<double> tobrel, cat, ratio;
  };
  std::vector<Series> series(names.size());
  // Repetition 0 warms the caches and is not counted.
  for (int rep = 0; rep <= reps; ++rep) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::vector<std::string> convert = {tobrel, names[k] + ".zek"};
      const std::vector<std::string> copy =
          against.empty() ? std::vector<std::string>{cat, names[k] + ".mml"} : against;
      double t = 0;
      double c = 0;
      if (rep % 2 == 0) {
        t = time_one(convert);
        c = time_one(copy);
      } else {
        c = time_one(copy);
        t = time_one(convert);
      }
      if (rep == 0) continue;
      series[k].tobrel.push_back(t);
      series[k].cat.push_back(c);
      series[k].ratio.push_back(t / c);
    }
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::printf("%s", names[k].c_str());
    print(quartiles(series[k].tobrel));
    print(quartiles(series[k].cat));
    print(quartiles(series[k].ratio));
    std::printf("\n");
  }
  return 0;
}
