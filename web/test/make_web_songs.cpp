// Writes the songs that the page's browser test converts: `make_web_songs DIR` makes a malformed
// song, a song with a part whose letter is the byte 0, one whose title is in Shift_JIS, a file that
// is no song at all, a shorter heavy benchmark song, the wide benchmark song (all 255 parts), and
// a song whose text the wasm heap cannot hold.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_songs.h"
#include "song_builder.h"
#include "song_file.h"

namespace {

using tobrel::testing::note;
using tobrel::testing::Song;
using tobrel::testing::write_song_file;
namespace op = tobrel::testing::op;

// Part A converts; part B runs off the end of the file, so the text stops inside its block.
std::vector<std::uint8_t> malformed_song() {
  Song s;
  s.header({"A", "B"}, "", "title").label("title").text("Cut short");
  s.label("A").bytes({op::TEMPO, 120, 24, note(60), note(64), note(67), op::END});
  s.label("B").bytes({op::INSTRUMENT, 4, 48, note(48), note(55), op::LOOP_OPEN, 2, note(60)});
  return s.build();
}

// The part of index 191 is lettered by the byte 0; the column 0 puts that byte at line starts.
std::vector<std::uint8_t> zero_letter_song() {
  std::vector<std::string> parts(192, "");
  parts[0] = "A";
  parts[191] = "zero";
  Song s;
  s.header(parts).label("A").bytes({op::VOLUME, 10, 24, note(62), note(65), op::END});
  s.label("zero").bytes({op::TEMPO, 90, 12, note(72), note(71), op::REST, op::END});
  return s.build();
}

// Title bytes are written as they are; the first title here is Shift_JIS.
std::vector<std::uint8_t> shift_jis_title_song() {
  const std::string title = "\x8B\xC8\x96\xBC\x83\x65\x83\x58\x83\x67";  // 曲名テスト
  Song s;
  s.header({"A"}, "", "title", "title2").label("title").text(title).label("title2").text("2nd");
  s.label("A").bytes({24, note(60), note(62), note(64), note(65), op::END});
  return s.build();
}

// A picture's first bytes: a file picked by mistake.
std::vector<std::uint8_t> not_a_song() {
  Song s;
  s.bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  return s.build();
}

// Every option set makes this one's text longer than the pane shows (2 MiB), and at most 12 MB.
// With the benchmark's own heavy song, a download of 212 MB was canceled by the browser in CI,
// three times in a row, though never here.
constexpr int WEB_HEAVY_VERSES = 6;

// Twelve parts that call one phrase 255 * 255 * 12 times each: 476 MB of text with the default
// options, 1.44 GB with -c0 -t, each part under the limit of a stream's text and the whole under
// the limit of events. Converted into memory with -c0 -t in the wasm heap of 2 GiB, whose block of
// text would have to double to 2 GiB, it runs out of memory.
std::vector<std::uint8_t> too_large_song() {
  constexpr int PARTS = 12;
  std::vector<std::string> parts;
  for (int k = 0; k < PARTS; ++k) parts.push_back(tobrel::testing::numbered("p", k));
  Song s;
  s.header(parts, "", "title");
  for (const std::string& part : parts) s.label(part).call("verse", 255).bytes({op::END});
  s.label("verse").call("riff", 255).bytes({op::END});
  s.label("riff").call("phrase", 12).bytes({op::END});
  s.label("phrase");
  tobrel::testing::Dice dice(3);
  int length = 0;
  tobrel::testing::melody(s, dice, 2, 55, length);
  s.bytes({op::END});
  s.label("title").text("Too large");
  return s.build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_web_songs DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok =
      write_song_file(dir + "/malformed.zek", malformed_song()) &&
      write_song_file(dir + "/zero_letter.zek", zero_letter_song()) &&
      write_song_file(dir + "/shift_jis_title.zek", shift_jis_title_song()) &&
      write_song_file(dir + "/not_a_song.png", not_a_song()) &&
      write_song_file(dir + "/heavy.zek", tobrel::testing::heavy_song(WEB_HEAVY_VERSES)) &&
      write_song_file(dir + "/wide.zek", tobrel::testing::wide_song()) &&
      write_song_file(dir + "/too_large.zek", too_large_song());
  return ok ? 0 : 1;
}
