# Sourced by the web tests' runners: need_commands lists in missing the commands a test needs that
# are not on PATH, and skip_unless ends the test with 77, the skip status, when a tool it needs is
# missing, or fails it when TOBREL_REQUIRE_WEB=1 says that it must run.
# Usage: missing=(); need_commands COMMAND...; skip_unless "NAME OF THE TEST" "${missing[@]}"
need_commands() {
  local name
  for name; do
    command -v "$name" >/dev/null && continue
    case $name in
      emcmake) missing+=("emcmake (Debian: emscripten)") ;;
      *) missing+=("$name") ;;
    esac
  done
}

skip_unless() {
  local test=$1
  shift
  [ $# -eq 0 ] && return 0
  echo "$test skipped, missing: $*"
  if [ "${TOBREL_REQUIRE_WEB:-0}" = 1 ]; then
    echo "TOBREL_REQUIRE_WEB=1: the $test must run"
    exit 1
  fi
  exit 77
}
