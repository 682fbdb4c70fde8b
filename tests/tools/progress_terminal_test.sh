#!/bin/sh
# The progress line on a real terminal, a tmux of the test's own, at every
# width from 12 to 40 columns: it stays on one line, one column short of the
# width, and holds whole fields only, dropped in their fixed order (the
# rate, the count, the time left; the percentage stays).
#
#   progress_terminal_test.sh <tmux> <brindle-export> <work dir>
set -eu
tmux=$1 exporter=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
: >"$work/tmux.conf"
tm() { "$tmux" -S "$work/tmux.socket" -f "$work/tmux.conf" "$@"; }
trap 'tm kill-server 2>/dev/null || true' EXIT

# Standard output goes to a pipe, standard error to the terminal: the bar is
# drawn after a second, and redrawn every tenth of one at the new width.
# Widths only grow, so that no earlier line is wrapped anew.
tm new-session -d -x 12 -y 4 "'$exporter' -n 100000000 -j 1 | cksum"
sleep 1.5

fields=' *[0-9]+%'
count=' [0-9]+/100000000'
rate=' [0-9]+/s'
left=' [0-9]+(:[0-9][0-9])+ left'
forms="^($fields$count$rate$left|$fields$count$left|$fields$left|$fields)\$"
failures=0
width=12
while [ "$width" -le 40 ]; do
  tm resize-window -t 0 -x "$width" -y 4
  sleep 0.3
  screen=$(tm capture-pane -p -t 0)
  line=$(printf '%s\n' "$screen" | head -n 1 | sed 's/ *$//')
  rest=$(printf '%s\n' "$screen" | tail -n +2 | tr -d ' \n')
  if [ ${#line} -gt $((width - 1)) ] || [ -n "$rest" ] ||
     ! printf '%s\n' "$line" | grep -Eq "$forms"; then
    echo "FAIL at $width columns: '$line'${rest:+, then '$rest'}"
    failures=$((failures + 1))
  else
    echo "$width columns: '$line'"
  fi
  width=$((width + 1))
done
[ "$failures" -eq 0 ] && echo PASS
