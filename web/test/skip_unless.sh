# Sourced by the web tests' runners: ends the test with 77, the skip status, when a tool it needs
# is missing, or fails it when TOBREL_REQUIRE_WEB=1 says that it must run.
# Usage: skip_unless "NAME OF THE TEST" "${missing[@]}"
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
