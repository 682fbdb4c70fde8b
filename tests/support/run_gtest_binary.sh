#!/bin/sh
# Runs a whole GoogleTest binary as one CTest test, the cross builds' way
# (under Wine or an emulator a process takes seconds to start). A run that
# passes with cases skipped ends with the line "skipped: N of this binary's
# cases", which the test's SKIP_REGULAR_EXPRESSION matches, so the skips
# show in CTest's summary. A failing run fails whatever it skipped: CTest's
# skip pattern wins over the exit code, so gtest's own skip lines, which a
# failing run prints as well, must not be what it matches.
#
#   run_gtest_binary.sh COMMAND [ARGUMENT...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/gtest-run.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
{
  "$@" 2>&1
  echo $? >"$dir/status"
} | tee "$dir/output"
status=$(cat "$dir/status")
if [ "$status" -ne 0 ]; then
  # Said here too, for a run that ends before it prints anything.
  echo "run_gtest_binary: exit status $status from $*"
  exit "$status"
fi
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9][0-9]*\) tests\{0,1\}, listed below:.*$/\1/p' "$dir/output")
if [ -n "$skipped" ]; then
  echo "skipped: $skipped of this binary's cases (listed above); the others passed"
fi
exit 0
