# Sourced by the install tests with BUILD as $1 and the test's name as $2: skips the test (77)
# without pkg-config or a C compiler, then installs BUILD into $work/prefix, a fresh folder that
# is removed at exit. Sets root (the project), build, work and prefix.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "$1")
command -v pkg-config >/dev/null || { echo "pkg-config not found: $2 skipped"; exit 77; }
command -v cc >/dev/null || { echo "no C compiler: $2 skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
