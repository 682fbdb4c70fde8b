#!/usr/bin/env bash
# brindle_install_packages for a user who is neither root nor has sudo: it
# must not try to install anything, and must print the one apt-get command
# that installs exactly the missing packages, and fail.
#
#   install_hint_test.sh <scripts/lib.sh> <work dir>
set -euo pipefail
lib=$1 work=$2
rm -rf "$work" && mkdir -p "$work/bin"
# A PATH of its own: dpkg-query and grep as they are, `id` saying 1000, and
# no sudo or apt-get at all.
ln -s "$(command -v dpkg-query)" "$work/bin/dpkg-query"
ln -s "$(command -v grep)" "$work/bin/grep"
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
chmod +x "$work/bin/id"
installed=bash  # installed wherever this runs

set +e
PATH="$work/bin" "$BASH" -c 'source "$1"; brindle_install_packages "$2" brindle-no-such-package' \
  _ "$lib" "$installed" >"$work/out" 2>"$work/err"
status=$?
set -e
if [ "$status" -eq 0 ]; then
  echo "FAIL: succeeded with a package missing"; exit 1
fi
expected="  apt-get update && apt-get install -y brindle-no-such-package"
if ! grep -qxF -- "$expected" "$work/err"; then
  echo "FAIL: stderr does not hold the line '$expected':"; cat "$work/err"; exit 1
fi
if grep -q 'command not found' "$work/err"; then
  echo "FAIL: tried to run a missing command:"; cat "$work/err"; exit 1
fi
echo "PASS"
