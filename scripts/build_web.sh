#!/usr/bin/env bash
# Builds the web page and the npm package: the library compiled to WebAssembly with emscripten,
# the package that holds it in BUILD/package, packed as BUILD/tobrel-VERSION.tgz (with npm), and
# the page's files with the package's module in BUILD/site, a folder that any static file server
# serves as it is.
# Usage: scripts/build_web.sh [BUILD]   (BUILD is build-web unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
# Debian's emscripten runs its tools with the system's node, which finds its modules only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The page's zip library, as web/deps/package-lock.json pins it: installed once, also when the
# browser test and the package test start their builds together.
installed=web/deps/node_modules/fflate/package.json
if [ ! -f "$installed" ]; then
  (flock 9 && { [ -f "$installed" ] || (cd web/deps && npm ci --no-audit --no-fund >/dev/null); }) \
    9>"${TMPDIR:-/tmp}/tobrel-web-deps.lock"
fi
mkdir -p "$build"
emcmake cmake -S . -B "$build" -DTOBREL_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target tobrel_web
echo "page built in $build/site"
tarball=$(ls -t "$build"/tobrel-*.tgz 2>/dev/null | head -1)
echo "package: ${tarball:-"not packed (npm is missing)"}"
