#!/usr/bin/env bash
# The exporter as `cmake --install --component brindle` installs it: its
# manual page renders with `man -l` and holds every option of --help, and
# bash-completion, pointed at the install's share/ as at any prefix's
# (XDG_DATA_DIRS), finds its completion, which completes the options, the
# --format values and the file names after -o.
#
#   installed_exporter_test.sh <cmake> <build dir> <bash_completion> <work dir>
set -euo pipefail
cmake=$1 build=$2 bash_completion=$3 work=$4
rm -rf "$work"
mkdir -p "$work/files/sub"
: >"$work/files/a.raw"
"$cmake" --install "$build" --component brindle --prefix "$work/prefix" >/dev/null
exporter=$work/prefix/bin/brindle-export
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The manual page.
page=$work/prefix/share/man/man1/brindle-export.1
rendered=$(MANWIDTH=200 man -l "$page" 2>&1 | col -b)
grep -q '^NAME' <<<"$rendered" || fail "the page has no NAME section"
grep -Eq '^ +brindle-export - save textures' <<<"$rendered" || fail "the page names no program"
for section in SYNOPSIS DESCRIPTION ENVIRONMENT EXAMPLES 'SEE ALSO'; do
  grep -q "^$section" <<<"$rendered" || fail "the page has no $section section"
done
options=$("$exporter" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z]+' | grep -oE -- '--?[a-zA-Z]+')
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "--help lists too few options: $options"
for option in $options; do
  grep -q -- "$option" <<<"$rendered" || fail "the page lacks $option"
done
grep -Eq 'Exit +status: +0 +on +success, +2 +on +any +error' <<<"$rendered" || fail "the page lacks the exit status"

# The completion, loaded on demand as bash-completion loads any command's.
completions=$(cd "$work/files" && HOME=$work XDG_DATA_DIRS=$work/prefix/share \
  PATH=$work/prefix/bin:$PATH bash --norc --noprofile -c '
    source "$1"
    __load_completion brindle-export || { echo "not found"; exit 0; }
    complete -p brindle-export
    # complete WORD...: what completing the last word offers, one a line.
    complete() {
      COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _brindle_export brindle-export "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
      echo
    }
    complete brindle-export --fo
    complete brindle-export --s
    complete brindle-export -f ""
    complete brindle-export --format p
    complete brindle-export -n 3 -o ""
    complete brindle-export --count ""
  ' _ "$bash_completion")
expected="complete -F _brindle_export brindle-export
--format 
--seed 
png ppm raw 
png ppm 
a.raw sub 
 "
[ "$completions" = "$expected" ] || fail "completion gave:
$completions
instead of:
$expected"

[ "$failures" -eq 0 ] && echo PASS
