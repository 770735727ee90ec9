# Sourced by the install tests, which set work: fail records a failure in failed, and
# expect_program_output runs a consumer and holds its status and both streams to the program's,
# which $work/want.out, $work/want.err and want_status hold.
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Usage: expect_program_output LABEL COMMAND [ARGS...]
expect_program_output() {
  local label=$1 got
  shift
  set +e
  "$@" >"$work/got.out" 2>"$work/got.err"
  got=$?
  set -e
  if [ "$got" -ne "$want_status" ] || ! cmp -s "$work/want.out" "$work/got.out" ||
    ! cmp -s "$work/want.err" "$work/got.err"; then
    fail "$label: status $got (want $want_status)"
    diff "$work/want.err" "$work/got.err" || true
  fi
}
