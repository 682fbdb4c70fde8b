#!/usr/bin/env bash
# Processor time of a Kelpie program that waits in its blocking loop, on each
# display: user + system time over a window of seconds, as a share of one
# core. Starts a private Xvfb for the SDL2 display.
#
#   bench/framework/idle_cpu.sh <build>/bin/kelpie_idle_loop [seconds]
set -euo pipefail
program=$1
seconds=${2:-10}
ticks=$(getconf CLK_TCK)

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 140 170); do
  [ -e "/tmp/.X${n}-lock" ] && continue
  Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    DISPLAY=":${n}" xdpyinfo >/dev/null 2>&1 && break 2
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "idle_cpu: could not start Xvfb" >&2; exit 1; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
     "family $(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')," \
     "model $(grep -m1 '^model\s' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')"
for display in headless sdl2; do
  DISPLAY=":${n}" BRINDLE_DISPLAY=$display "$program" &
  pid=$!
  sleep 2  # past the start-up
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v d="$display" -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" \
    'BEGIN { printf "%-8s %5.2f %% of one core (%d ticks in %d s)\n", d, 100 * t / hz / s, t, s }'
done
