#!/usr/bin/env bash
# End-to-end checks of the Windows build under wine, against the Linux build. Each case runs both
# programs on the same arguments and songs; the Windows build must end with the same status and
# write the same bytes on standard output and standard error, except that every line feed is a
# carriage return and a line feed (both streams are text streams). Songs that hold the bytes 0x0D
# and 0x1A show that the song file is read as raw bytes.
#
#   tests/windows/check_under_wine.sh [LINUX_BUILD [WINDOWS_BUILD]]
#
# Builds the program in both folders (build and build-windows by default), then runs the cases.
# Needs MinGW-w64, wine and perl (Debian: g++-mingw-w64-x86-64 wine64). Exits with 77, having
# checked nothing under wine, when a tool is missing or wine cannot start.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath -m "${1:-$root/build}")
windows_build=$(realpath -m "${2:-$root/build-windows}")
skip=77

if ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "MinGW-w64 not found (Debian: g++-mingw-w64-x86-64): Windows check skipped"
  exit $skip
fi
cmake -S "$root" -B "$linux_build" >/dev/null
cmake --build "$linux_build" -j4 --target tobrel
# Warnings that only MinGW's headers bring out count here as well.
cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTOBREL_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$windows_build" -j4 --target tobrel
linux_exe=$linux_build/tobrel
windows_exe=$windows_build/tobrel.exe

# Debian's wine64 package alone installs no command on the PATH.
wine=""
for candidate in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$candidate" >/dev/null; then
    wine=$(command -v "$candidate")
    break
  fi
done
if [ -z "$wine" ]; then
  echo "wine not found (Debian: wine64): the Windows build was made, but not run"
  exit $skip
fi

work=$(mktemp -d)
songs=$work/songs
mkdir "$songs"
# A prefix of our own, without the .NET and browser add-ons that a new prefix would offer.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
cleanup() {
  if [ -x "$wineserver" ]; then "$wineserver" -k 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "wine: $("$wine" --version)"
if ! timeout 300 "$wine" wineboot --init >"$work/wineboot.log" 2>&1; then
  tail -5 "$work/wineboot.log"
  echo "wine cannot start: Windows check skipped"
  exit $skip
fi

passed=0
failed=0
declare -A statuses_seen

pass() {
  passed=$((passed + 1))
  echo "ok    $1"
}

fail() {
  failed=$((failed + 1))
  echo "FAIL  $1"
}

# song NAME BYTE...: writes the song file NAME from the bytes given in hexadecimal.
song() {
  local name=$1 escapes=""
  shift
  if [ $# -gt 0 ]; then escapes=$(printf '\\x%s' "$@"); fi
  printf '%b' "$escapes" >"$songs/$name"
}

# The Linux text as the Windows build must write it.
crlf() {
  perl -pe 's/\n/\r\n/g'
}

# Leaves out the system's text for an error, which is Windows' own there.
without_error_text() {
  perl -pe 's/^([^:]*): .*?(\r?)$/$1: TEXT$2/'
}

# check NAME ARG...: runs both programs with the arguments, in the folder of the songs.
# Called as `os_text=1 check ...`, it does not compare the text after the file name on standard
# error.
os_text=0
check() {
  local name=$1
  shift
  local linux_status=0 windows_status=0
  (cd "$songs" && "$linux_exe" "$@" <"/dev/null" >"$work/linux.out" 2>"$work/linux.err") ||
    linux_status=$?
  (cd "$songs" && timeout 60 "$wine" "$windows_exe" "$@" <"/dev/null" >"$work/windows.out" \
    2>"$work/windows.err") || windows_status=$?
  local stream
  for stream in out err; do
    crlf <"$work/linux.$stream" >"$work/want.$stream"
    cp "$work/windows.$stream" "$work/got.$stream"
  done
  if [ "$os_text" = 1 ]; then
    for stream in want got; do
      without_error_text <"$work/$stream.err" >"$work/text.err"
      mv "$work/text.err" "$work/$stream.err"
    done
  fi
  if [ "$windows_status" = "$linux_status" ] && cmp -s "$work/want.out" "$work/got.out" &&
    cmp -s "$work/want.err" "$work/got.err"; then
    pass "$name (status $windows_status)"
    statuses_seen[$windows_status]=1
    if [ "$os_text" = 1 ]; then
      echo "      Linux: $(cat "$work/linux.err")"
      echo "      Windows: $(tr -d '\r' <"$work/windows.err")"
    fi
    return
  fi
  fail "$name"
  echo "      status: Linux $linux_status, Windows $windows_status"
  for stream in out err; do
    if ! cmp -s "$work/want.$stream" "$work/got.$stream"; then
      echo "      std$stream: expected the Linux text with CR LF, then what the Windows build wrote"
      od -c "$work/want.$stream" | head -8 | sed 's/^/        /'
      od -c "$work/got.$stream" | head -8 | sed 's/^/        /'
    fi
  done
}

# No DLL of the compiler's may be needed: the program is copied to Windows on its own.
if x86_64-w64-mingw32-objdump -p "$windows_exe" |
  grep -qiE 'DLL Name: *lib(stdc|gcc|winpthread)'; then
  fail "statically linked"
  x86_64-w64-mingw32-objdump -p "$windows_exe" | grep 'DLL Name' | sed 's/^/      /'
else
  pass "statically linked"
fi

# The demo song: both titles, patterns, parts with loop points, calls, loops and brace groups.
cp "$root/examples/demo.zek" "$songs/demo.zek"
check "demo" demo.zek
check "demo in ticks" -t demo.zek
check "demo wrapped at 30" -c30 demo.zek
check "demo, a piece on each line" -c0 demo.zek
check "demo, the line head alone" -c3 demo.zek

# One part: tempo 120, c d e f in quarters, g and a rest in halves.
song worked.zek 01 09 00 00 00 00 00 00 00 E7 78 18 B0 B2 B4 B5 30 B7 E0 00
check "worked example" worked.zek
check "column 12" -c12 worked.zek
check "column 0x0C" -c0x0C worked.zek
check "column 016" -c016 worked.zek
check "column 09" -c09 worked.zek
check "column without a number" -c worked.zek
check "column -5" -c-5 worked.zek
check "column +12" -c+12 worked.zek
check "column ' 12abc'" "-c 12abc" worked.zek
check "column past 32 bits" -c99999999999 worked.zek
check "column below 32 bits" -c-99999999999 worked.zek
check "later column wins" -c12 -c78 worked.zek
check "option with /" /c12 worked.zek
check "-tc is -t" -tc12 worked.zek
check "-ct is column 0" -ct worked.zek
check "-txyz and /t" -txyz /t worked.zek

# The usage text on standard output, status -1.
check "no arguments"
check "only an option" -t
check "only options" -c40 -t
check "unknown letter" -x worked.zek
check "letters are case-sensitive" -C40 worked.zek
check "lone -" - worked.zek
check "lone /" / worked.zek
check "option after the file" worked.zek -t
check "two files" worked.zek worked.zek
check "usage shows 78 after -c40" -c40 -x worked.zek
check "empty argument" "" worked.zek
check "a path not last is an option" /songs/a.zek worked.zek
check "-- alone" --
check "-- and two names" -- worked.zek worked.zek
check "--version with a name" --version worked.zek

# The options end at "--"; --version stands alone.
cp "$songs/worked.zek" "$songs/-worked.zek"
check "-- before a name that begins with -" -c12 -- -worked.zek
check "version" --version

# The loop-point marker: the part ends with a loop back to its note.
song loop.zek 01 09 00 00 00 00 00 00 00 E7 78 18 B0 E2 0C 00
check "loop point" loop.zek

# A pattern table of one entry, a call before any length; part A holds only its terminator.
song patterns.zek 01 0B 00 0C 00 00 00 00 00 81 00 00 09 00
check "pattern section" patterns.zek
check "pattern section in ticks" -t patterns.zek

# Part A calls c twice, then plays d: the call's return starts a new line.
song calls.zek 01 09 00 00 00 00 00 00 00 E3 0F 00 02 B2 00 18 B0 00
check "call and return" calls.zek

# Every command byte, in one part.
song commands.zek 01 09 00 00 00 00 00 00 00 \
  E7 78 E8 03 E9 0C E1 08 E6 FE EB FD EA 01 02 03 04 F1 20 01 0F 7F FA 64 FB FF FB 02 \
  F6 F7 FC FD FE FF F2 01 F3 01 02 F4 01 02 F5 01 02 F0 02 18 B0 E0 EC 3C EC B0 \
  F8 30 B0 F9 E4 03 B2 E5 ED 07 00 EE 18 B0 B4 EF F8 EE B0 EF F9 7F 80 B0 00
check "every command" commands.zek

# Raw reading. The first title holds a line feed; the second a carriage return before a line
# feed, the byte 0x1A and printf directives. Read as text, the carriage return would be lost and
# the file would end at the 0x1A, before the second title's zero.
song titles.zek 00 00 00 00 08 00 12 00 \
  53 6F 6E 67 0A 4E 61 6D 65 00 \
  61 0D 0A 62 1A 63 20 31 30 30 25 20 25 73 25 64 00
check "titles with CR LF, 0x1A and %" titles.zek
# Part A starts at offset 0x1A, the second byte of the file; its stream holds 0x0D and 0x1A as
# operands and lengths, and 0x0D 0x0A, which a text read would make a single 0x0A.
song raw.zek 01 1A 00 00 00 00 00 00 00 \
  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \
  E7 0D 0A B0 0D B2 1A B4 E7 1A 00
check "0x0D and 0x1A in the header and the stream" raw.zek

# Files that cannot be read, and songs that are not well formed.
check "missing file" missing.zek
mkdir "$songs/folder"
os_text=1 check "a folder for a file" folder
song empty.zek
check "empty file" empty.zek
song unterminated.zek 01 09 00 00 00 0A 00 00 00 00 6E 6F 20 65 6E 64
check "title without its end" unterminated.zek
song broken.zek 02 0B 00 0E 00 00 00 00 00 00 00 E7 01 00 E7 02 18
check "part B runs off the end" broken.zek

echo "exit statuses seen under wine: $(printf '%s\n' "${!statuses_seen[@]}" | sort -n | xargs)"
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
