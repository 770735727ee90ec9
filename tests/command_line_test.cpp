// The built program: argument scan, usage text, loading and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "bench_songs.h"
#include "command_line_songs.h"
#include "nested_calls.h"
#include "run_program.h"
#include "sanitized.h"
#include "song_builder.h"
#include "tobrel/version.h"

namespace tobrel {
namespace {

using namespace testing;

const char* const USAGE =
    "Usage: tobrel [-tc] FILENAME.zek\n"
    "    -cCOLUMNS\twrap every COLUMNs (default: 78)\n"
    "    -t\t\tuse %ticks instead of beats\n";

std::string song_file() {
  return temp_file("song.zek", eight_notes_song());
}

TEST(CommandLine, UsageForBadArguments) {
  const std::string file = song_file();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-t"},
      {"-c40", "-t"},
      {"-x", file},
      {"-C40", file},
      {"-", file},
      {"/", file},
      {file, "-t"},
      {file, file},
      {"-c40", "-x", file},
      {"", file},
      {"-t", ""},
      {"-T", file},
      // "--" takes exactly one name after it, and not an empty one.
      {"--"},
      {"--", file, file},
      {"--", ""},
      {"-t", "--"},
      {"--", file, "-t"},
      // A path is the file name only as the last argument; an option never holds a second "/".
      {"/songs/a.zek", file},
      {"/songs"},
      {file, "/songs/a.zek"},
      // --version stands alone.
      {"--version", file},
      {"-t", "--version"},
      {"--versions"},
  };
  for (const auto& args : cases) {
    const ProgramRun run = run_program(args);
    std::string label;
    for (const std::string& a : args) label += "[" + a + "] ";
    EXPECT_EQ(run.status, 255) << label;
    EXPECT_EQ(run.out, USAGE) << label;
    EXPECT_EQ(run.err, "") << label;
  }
}

TEST(CommandLine, ColumnOptionForms) {
  const std::string file = song_file();
  const std::string one_line = "A o4c4c4c4c4 c4c4c4c4 \n\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{file}, one_line},
      {{"-c12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c0x0C", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c016", file}, "A o4c4c4c4c4 \nA c4c4c4c4 \n\n"},
      {{"-c09", file},
       "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      {{"-c", file}, "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      {{"-c-5", file},
       "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      {{"-c+12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c 12abc", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c99999999999", file}, one_line},
      {{"-c-99999999999", file},
       "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      {{"-c12", "-c78", file}, one_line},
      {{"/c12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-tc12", file}, "A o4c%24c%24c%24c%24 c%24c%24c%24c%24 \n\n"},
      {{"-ct", file}, "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      {{"-txyz", "/t", file}, "A o4c%24c%24c%24c%24 c%24c%24c%24c%24 \n\n"},
      // White space before the number is the six characters of C, and nothing else.
      {{"-c\t12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c\n12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c\v12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c\f12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c\r12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c \t12", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c\x0e"
        "12",
        file},
       "\nA A \nA o4\nA c4\nA c4\nA c4\nA c4\nA  \nA c4\nA c4\nA c4\nA c4\nA  \n\n"},
      // Hexadecimal with either prefix and digits of either case: 10 and 12.
      {{"-c0X0C", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c0xc", file}, "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n"},
      {{"-c0xa", file}, "A o4c4c4\nA c4c4 c4\nA c4c4c4 \n\n"},
      {{"-c0XA", file}, "A o4c4c4\nA c4c4 c4\nA c4c4c4 \n\n"},
  };
  for (const auto& k : cases) {
    const ProgramRun run = run_program(k.args);
    EXPECT_EQ(run.status, 0) << k.args[0];
    EXPECT_EQ(run.out, k.out) << k.args[0];
    EXPECT_EQ(run.err, "") << k.args[0];
  }
}

// The hexadecimal form of a column option that ends a line one character later than the number
// before it: its digits read in any other base give another column, and another text.
TEST(CommandLine, HexadecimalColumnsReadInBaseSixteen) {
  Song song;
  song.header({"A"}).label("A").bytes({12});
  for (int i = 0; i < 40; ++i) song.bytes({note(60 + i % 3)});
  const std::string file = temp_file("hexadecimal.zek", song.bytes({0}).build());
  const ProgramRun hexadecimal = run_program({"-c0x20", file});
  const ProgramRun decimal = run_program({"-c32", file});
  EXPECT_EQ(hexadecimal.status, 0);
  EXPECT_EQ(hexadecimal.out, decimal.out);
  for (const char* other : {"-c0x1f", "-c20", "-c16", "-c31"}) {
    EXPECT_NE(run_program({other, file}).out, hexadecimal.out) << other;
  }
}

TEST(CommandLine, FileNamesThatLookLikeOptions) {
  const std::string file = song_file();
  const std::string odd = temp_file("-odd.zek", read_bytes(temp_path(file)));
  const std::string one_line = "A o4c4c4c4c4 c4c4c4c4 \n\n";
  const std::string wrapped = "A o4c4c4c4\nA c4 c4c4c4\nA c4 \n\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--", odd}, one_line},
      {{"-c12", "--", odd}, wrapped},
      {{"--", temp_path(file)}, one_line},
      {{"-c12", temp_path(file)}, wrapped},
      {{"/c12", temp_path(odd)}, wrapped},
      {{"--", "--"}, ""},  // a file named "--", which does not exist
  };
  for (const auto& k : cases) {
    const ProgramRun run = run_program(k.args);
    std::string label;
    for (const std::string& a : k.args) label += "[" + a + "] ";
    if (k.out.empty()) {
      EXPECT_EQ(run.status, 1) << label;
      EXPECT_EQ(run.err, "--: No such file or directory\n") << label;
      continue;
    }
    EXPECT_EQ(run.status, 0) << label;
    EXPECT_EQ(run.out, k.out) << label;
    EXPECT_EQ(run.err, "") << label;
  }
  const ProgramRun missing = run_program({"/nowhere/a.zek"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "/nowhere/a.zek: No such file or directory\n");
}

TEST(CommandLine, Version) {
  const ProgramRun run = run_program({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "tobrel " TOBREL_VERSION "\n");
  EXPECT_EQ(run.err, "");
  const ProgramRun full = run_program({"--version"}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "tobrel: cannot write standard output: No space left on device\n");
}

TEST(CommandLine, FilesThatCannotBeRead) {
  const std::string missing = "missing.zek";
  const ProgramRun gone = run_program({missing});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(gone.err, missing + ": No such file or directory\n");

  const std::string folder = temp_folder("songs");
  const ProgramRun directory = run_program({folder});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.out, "");
  EXPECT_EQ(directory.err, folder + ": Is a directory\n");
}

// What the file is, the system says before it is read: a directory, or a file too large to be a
// song, is refused at once, without making room for the size it reports (here more than the
// program may take).
TEST(CommandLine, FilesRefusedBeforeTheyAreRead) {
  if (SANITIZED) GTEST_SKIP() << "not under the sanitizers";
  constexpr std::size_t LIMIT = std::size_t{64} << 20;
  const std::string folder = temp_folder("folder");
  const ProgramRun directory = run_program({folder}, "", LIMIT);
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, folder + ": Is a directory\n");

  // A sparse file of 2 GiB: past the largest song by one byte.
  const std::string huge = temp_file("huge.zek", {});
  ASSERT_EQ(truncate(temp_path(huge).c_str(), off_t{1} << 31), 0);
  const ProgramRun large = run_program({huge}, "", LIMIT);
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.out, "");
  EXPECT_EQ(large.err, huge + ": File too large\n");
}

// A name with a control character, C1 controls and format and bidirectional controls included,
// or with bytes that are not UTF-8 is quoted for the shell in every diagnostic, each such byte
// escaped; any other name, spaces, quotes and printable characters past ASCII included (those
// next to the controls too), stands as it is.
TEST(CommandLine, NamesThatAreNotPrintableTextAreQuoted) {
  // U+200A, U+2010, U+2027, U+202F, U+2065, U+206A, U+FEFE and U+061B: just outside the ranges of
  // controls.
  const std::string BESIDE_THE_CONTROLS =
      "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe\xd8"
      "\x9b";
  const struct {
    std::string name;
    std::string shown;
  } missing[] = {
      {"a\nb.zek", "'a'$'\\n''b.zek'"},
      {"\x1b[31mred.zek", "''$'\\033''[31mred.zek'"},
      {"tab\t\r.zek\x7f", "'tab'$'\\t\\r''.zek'$'\\177'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"bad\xff\xfe.zek", "'bad'$'\\377\\376''.zek'"},
      {"csi\x9b[31m.zek", "'csi'$'\\233''[31m.zek'"},
      {"c1\xc2\x9b.zek", "'c1'$'\\302\\233''.zek'"},
      {"\xc2\x80 to \xc2\x9f", "''$'\\302\\200'' to '$'\\302\\237'"},
      {"\xc0\xaf.zek", "''$'\\300\\257''.zek'"},
      {"surrogate\xed\xa0\x80", "'surrogate'$'\\355\\240\\200'"},
      {"past\xf4\x90\x80\x80", "'past'$'\\364\\220\\200\\200'"},
      {"cut \xe6\x9b\xb2\xe6\x9b", "'cut \xe6\x9b\xb2'$'\\346\\233'"},
      {"zero\xe2\x80\x8bwidth", "'zero'$'\\342\\200\\213''width'"},  // U+200B
      {"rlm\xe2\x80\x8f.zek", "'rlm'$'\\342\\200\\217''.zek'"},      // U+200F
      {"line\xe2\x80\xa8sep", "'line'$'\\342\\200\\250''sep'"},      // U+2028
      {"para\xe2\x80\xa9", "'para'$'\\342\\200\\251'"},              // U+2029
      {"lre\xe2\x80\xaa.zek\xe2\x80\xac",
       "'lre'$'\\342\\200\\252''.zek'$'\\342\\200\\254'"},  // U+202A, U+202C
      {"rlo\xe2\x80\xaekez.exe\xe2\x80\xac",
       "'rlo'$'\\342\\200\\256''kez.exe'$'\\342\\200\\254'"},  // U+202E
      {"\xe2\x81\xa6iso\xe2\x81\xa9",
       "''$'\\342\\201\\246''iso'$'\\342\\201\\251'"},             // U+2066, U+2069
      {"pdi\xe2\x81\xa9", "'pdi'$'\\342\\201\\251'"},              // U+2069
      {"\xef\xbb\xbfsong.zek", "''$'\\357\\273\\277''song.zek'"},  // U+FEFF
      {"alm\xd8\x9c.zek", "'alm'$'\\330\\234''.zek'"},             // U+061C
      {BESIDE_THE_CONTROLS, BESIDE_THE_CONTROLS},
      {"plain name's \xc3\xa9.zek", "plain name's \xc3\xa9.zek"},
      {"\xe6\xa5\xbd\xe6\x9b\xb2\xc2\xa0\xf0\x9f\x8e\xb5.zek",
       "\xe6\xa5\xbd\xe6\x9b\xb2\xc2\xa0\xf0\x9f\x8e\xb5.zek"},
  };
  for (const auto& k : missing) {
    const ProgramRun run = run_program({k.name});
    EXPECT_EQ(run.status, 1) << k.shown;
    EXPECT_EQ(run.err, k.shown + ": No such file or directory\n");
  }
  const std::string empty = temp_file("new\nline.zek", {});
  const ProgramRun malformed = run_program({empty});
  EXPECT_EQ(malformed.status, 2);
  EXPECT_EQ(malformed.err,
            "'new'$'\\n''line.zek': unexpected end of file in the header at offset 0\n");
}

TEST(CommandLine, MalformedSongs) {
  const std::string empty = temp_file("empty.zek", {});
  const ProgramRun run = run_program({empty});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, empty + ": unexpected end of file in the header at offset 0\n");

  const std::string unterminated = temp_file("unterminated.zek", unterminated_title_song());
  const ProgramRun title = run_program({unterminated});
  EXPECT_EQ(title.status, 2);
  EXPECT_EQ(title.out, "");
  EXPECT_EQ(title.err,
            unterminated + ": title without a terminating zero in the first title at offset 10\n");
}

TEST(CommandLine, BothTitles) {
  const ProgramRun run = run_program({temp_file("titles.zek", both_titles_song())});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "#Title First\n#Title2 Second\n");
}

TEST(CommandLine, RunningOutOfMemoryIsOneLineAndStatusOne) {
  if (SANITIZED) GTEST_SKIP() << "not under the sanitizers";
  const std::string file = temp_file("much_text.zek", large_text_pattern());
  const ProgramRun run = run_program({file}, "/dev/null", std::size_t{64} << 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tobrel: out of memory\n");
}

void expect_loaded_whole(const ProgramRun& run, std::size_t entries) {
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t lines = 0;
  for (std::size_t at = run.out.find("!!"); at != std::string::npos;
       at = run.out.find("!!", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, entries);
  const std::string end = "g T2\n\nA T1\n\n";
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

// The program makes room for the size the file reports, and reads on past it.
TEST(CommandLine, FileLargerThanSixtyFourKibibytesIsLoadedWhole) {
  std::size_t entries = 0;
  const std::vector<std::uint8_t> song = large_song(entries);
  expect_loaded_whole(run_program({temp_file("large.zek", song)}), entries);
}

// Writes the bytes into the named pipe, waiting at most ten seconds for its reader to take them.
// The pipe is opened for reading too, which never waits for a reader on Linux; so a program
// that stops reading early fails the test instead of holding it up.
void feed_pipe(const std::string& pipe, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t written = 0;
  while (written < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, 100);
    }
  }
  close(fd);
}

// A pipe reports no size: the song comes in as it is written, block after block.
TEST(CommandLine, SongFromAPipeIsLoadedWhole) {
  std::size_t entries = 0;
  const std::vector<std::uint8_t> song = large_song(entries);
  const std::string pipe = temp_path("song.pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer(feed_pipe, pipe, song);
  const ProgramRun run = run_program({"song.pipe"});
  writer.join();
  expect_loaded_whole(run, entries);
}

// The most that a pipe may hold here.
constexpr int PIPE_ROOM = 1 << 20;

// Writes lines of "y" into the named pipe, as `yes` does, until `stop` is set; counts the bytes.
void feed_pipe_without_end(const std::string& pipe, const std::atomic<bool>& stop,
                           std::atomic<std::size_t>& written) {
  const int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  fcntl(fd, F_SETPIPE_SZ, PIPE_ROOM);  // fewer turns; the pipe keeps its room where it may not
  std::string lines;
  for (int i = 0; i < PIPE_ROOM / 2; ++i) lines += "y\n";
  while (!stop) {
    const ssize_t n = write(fd, lines.data(), lines.size());
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, 10);
    }
  }
  close(fd);
}

// An input that never ends is read up to the limit of 2 GiB and one byte, and no further: the
// program holds little more than those bytes, never a second buffer of that size.
TEST(CommandLine, InputWithoutEndStopsAtTheLimit) {
  constexpr std::size_t LIMIT = std::size_t{1} << 31;
  constexpr long MARGIN_KIB = 64 << 10;
  const std::string pipe = temp_path("yes.pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> stop = false;
  std::atomic<std::size_t> written = 0;
  std::thread writer(feed_pipe_without_end, pipe, std::cref(stop), std::ref(written));
  const ProgramRun run = run_program({"yes.pipe"}, "/dev/null");
  // Whatever is written once the program has stopped reading stays in the pipe.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  writer.join();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "yes.pipe: File too large\n");
  EXPECT_GE(written, LIMIT);
  EXPECT_LE(written, LIMIT + PIPE_ROOM);
  if (SANITIZED) return;  // the sanitizers' allocator keeps what is given back for a while
  EXPECT_LE(run.peak_kib, static_cast<long>(LIMIT >> 10) + MARGIN_KIB);
}

// The reason is the system's, from the write that failed, for a text held in the stream's buffer
// to the end and for one written out while the conversion runs.
TEST(CommandLine, FailedWritesGiveTheSystemsReason) {
  const std::string wide = temp_file("wide.zek", wide_song());
  for (const std::string& file : {song_file(), wide}) {
    const ProgramRun full = run_program({file}, "/dev/full");
    EXPECT_EQ(full.status, 1) << file;
    EXPECT_EQ(full.err, "tobrel: cannot write standard output: No space left on device\n") << file;
    const ProgramRun closed = run_program_into_closed_pipe({file});
    EXPECT_EQ(closed.status, 1) << file;
    EXPECT_EQ(closed.err, "tobrel: cannot write standard output: Broken pipe\n") << file;
  }
}

}  // namespace
}  // namespace tobrel
