#!/usr/bin/env bash
# Builds the web page: the library compiled to WebAssembly with emscripten, and the page's files,
# into BUILD/site, a folder that any static file server serves as it is.
# Usage: scripts/build_web.sh [BUILD]   (BUILD is build-web unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
# Debian's emscripten runs its tools with the system's node, which finds its modules only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$build"
emcmake cmake -S . -B "$build" -DTOBREL_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target tobrel_site
echo "page built in $build/site"
