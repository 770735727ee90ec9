#!/usr/bin/env bash
# Runs the package's bundler test: builds the package with emscripten into BUILD, installs the
# bundlers that web/test/bundlers/package-lock.json pins into an empty project, BUILD/bundlers,
# with the package from its tarball beside them, and builds and checks a page with each
# (bundlers_test.mjs). Exits 77, the skip status, when a tool it needs is missing (a failure
# under TOBREL_REQUIRE_WEB=1), or when npm cannot reach its registry to fetch the bundlers.
# Usage: run_bundlers_test.sh BUILD TOBREL MAKE_WEB_SONGS
set -euo pipefail
build=$1 tobrel=$2 make_web_songs=$3
web=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=skip_unless.sh
source "$web/test/skip_unless.sh"

missing=()
need_commands emcmake chromium node npm
[ -d "$web/test/node_modules/puppeteer-core" ] || missing+=("puppeteer-core (npm ci in web/test/)")
skip_unless "bundler test" "${missing[@]}"

"$web/../scripts/build_web.sh" "$build"
mkdir -p "$build/songs"
"$make_web_songs" "$build/songs"
tarball=$(ls -t "$build"/tobrel-*.tgz | head -1)
project=$build/bundlers
rm -rf "$project"
mkdir -p "$project"
cp "$web/test/bundlers/package.json" "$web/test/bundlers/package-lock.json" "$project"
if ! (cd "$project" && npm ci --prefer-offline --no-audit --no-fund >npm.log 2>&1); then
  if ! timeout 60 npm ping >/dev/null 2>&1; then
    echo "bundler test skipped: npm cannot reach its registry to fetch the bundlers"
    exit 77
  fi
  cat "$project/npm.log"
  exit 1
fi
(cd "$project" && npm install --no-save --offline --no-audit --no-fund "$tarball" >/dev/null)
TOBREL=$tobrel TOBREL_SONGS=$build/songs TOBREL_PROJECT=$project \
  TOBREL_DEMO=$web/../examples/demo.zek exec node --test "$web/test/bundlers_test.mjs"
