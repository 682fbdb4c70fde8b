#!/bin/sh
# Runs a command that is meant to fail in a documented way, and checks both
# halves of that: its exit code, and that its stderr is exactly one line
# matching an extended regular expression (the whole line). A crash after
# the right line, or the right code with another message, fails.
#
#   expect_exit.sh CODE REGEX COMMAND [ARGUMENT...]
set -u
if [ $# -lt 3 ]; then
  echo "usage: expect_exit.sh CODE REGEX COMMAND [ARGUMENT...]" >&2
  exit 2
fi
code=$1 pattern=$2
shift 2

# The command's stderr is kept to be checked, its stdout passes through.
exec 3>&1
err=$("$@" 2>&1 1>&3 3>&-)
got=$?
exec 3>&-
printf '%s\n' "$err"

status=0
if [ "$got" -ne "$code" ]; then
  echo "expect_exit: exit code $got, expected $code" >&2
  status=1
fi
case $err in
*'
'*)
  echo "expect_exit: stderr holds more than one line" >&2
  status=1
  ;;
esac
if ! printf '%s\n' "$err" | grep -Eqx -- "$pattern"; then
  echo "expect_exit: stderr does not match: $pattern" >&2
  status=1
fi
exit $status
