#!/usr/bin/env bash
# Runs the page's browser test: builds the page into BUILD/site, writes the test's songs into
# BUILD/songs and drives Chromium over them (browser_test.mjs). Exits 77, the skip status, when
# emscripten, Chromium, node or the test's node packages are missing, unless TOBREL_REQUIRE_WEB=1.
# Usage: run_browser_test.sh BUILD TOBREL MAKE_WEB_SONGS
set -euo pipefail
build=$1 tobrel=$2 make_web_songs=$3
web=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=skip_unless.sh
source "$web/test/skip_unless.sh"

missing=()
need_commands emcmake chromium node
# The page's zip library, which scripts/build_web.sh installs with npm when it is missing.
[ -d "$web/deps/node_modules/fflate" ] || command -v npm >/dev/null || missing+=("npm")
[ -d "$web/test/node_modules/puppeteer-core" ] || missing+=("puppeteer-core (npm ci in web/test/)")
command -v python3 >/dev/null || missing+=("python3")
skip_unless "browser test" "${missing[@]}"

"$web/../scripts/build_web.sh" "$build"
mkdir -p "$build/songs"
"$make_web_songs" "$build/songs"
exec node "$web/test/browser_test.mjs" --site "$build/site" --songs "$build/songs" \
  --demo "$web/../examples/demo.zek" --tobrel "$tobrel" --out "$build" \
  --doc "$web/../doc/web-page.png" --license "$web/../LICENSE"
