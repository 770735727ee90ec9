#!/usr/bin/env bash
# Runs the npm package's tests: builds the package with emscripten into BUILD (its tarball is
# BUILD/tobrel-VERSION.tgz), installs the tarball into an empty folder, BUILD/consumer, as its
# users get it, writes the tests' songs into BUILD/songs and runs package_test.mjs (the module)
# and command_test.mjs (its command) under `node --test`. Exits 77, the skip status, when
# emscripten, node or npm are missing, unless TOBREL_REQUIRE_WEB=1.
# Usage: run_package_test.sh BUILD TOBREL MAKE_WEB_SONGS MAKE_BENCH_SONGS MAKE_COMMAND_SONGS
set -euo pipefail
build=$1 tobrel=$2 make_web_songs=$3 make_bench_songs=$4 make_command_songs=$5
web=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=skip_unless.sh
source "$web/test/skip_unless.sh"

missing=()
need_commands emcmake node npm
skip_unless "package test" "${missing[@]}"

"$web/../scripts/build_web.sh" "$build"
mkdir -p "$build/songs"
"$make_web_songs" "$build/songs"
"$make_bench_songs" "$build/songs"
"$make_command_songs" "$build/songs"
tarball=$(ls -t "$build"/tobrel-*.tgz | head -1)
consumer=$build/consumer
rm -rf "$consumer"
mkdir -p "$consumer"
echo '{"private": true}' >"$consumer/package.json"
(cd "$consumer" && npm install --no-audit --no-fund --offline "$tarball" >/dev/null)
TOBREL_TARBALL=$tarball TOBREL=$tobrel TOBREL_SONGS=$build/songs TOBREL_CONSUMER=$consumer \
  TOBREL_DEMO=$web/../examples/demo.zek TOBREL_WORK=$build \
  exec node --test "$web/test/package_test.mjs" "$web/test/command_test.mjs"
