#!/bin/sh
# The test suites' own X display: an Xvfb on display :N, started before the
# tests that need X and ended after them (CTest fixture `xvfb`), so that no
# test ever draws on the caller's desktop.
#
#   xvfb.sh start N STATE_DIR   start Xvfb on :N and wait until it answers
#   xvfb.sh stop N STATE_DIR [WINESERVER]
#                               (let Wine's processes end, then) end it
set -eu
action=$1 display=$2 state=$3
pidfile=$state/xvfb.pid

# Ends the Xvfb this build started, and waits until it is gone (and with it
# its lock on the display number).
stop_ours() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$pidfile"
  fi
}

case $action in
start)
  mkdir -p "$state"
  stop_ours  # left over from a run that did not get to its cleanup
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 100); do
    if xdpyinfo -display ":$display" >/dev/null 2>&1; then
      echo "Xvfb on :$display"
      exit 0
    fi
    kill -0 "$(cat "$pidfile")" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start on :$display (if another server has it, configure" >&2
  echo "with -DBRINDLE_TEST_DISPLAY=<another number>):" >&2
  cat "$state/xvfb.log" >&2
  stop_ours
  exit 1
  ;;
stop)
  if [ $# -ge 4 ]; then
    # Wine's desktop process holds the display until the last Wine program ends.
    DISPLAY=":$display" "$4" -w || true
  fi
  stop_ours
  ;;
*)
  echo "usage: xvfb.sh start|stop N STATE_DIR [WINESERVER]" >&2
  exit 2
  ;;
esac
