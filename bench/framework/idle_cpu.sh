#!/usr/bin/env bash
# Processor time of Kelpie programs that wait in their blocking loop, on each
# display: user + system time over a window of seconds, as a share of one
# core. Several programs (builds before and after a change, say) run side by
# side, at the same time, on one private Xvfb.
#
#   bench/framework/idle_cpu.sh [-s seconds] <build>/bin/kelpie_idle_loop [more programs]
set -euo pipefail
seconds=10
if [ "${1:-}" = "-s" ]; then seconds=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [-s seconds] program..." >&2; exit 2; }
ticks=$(getconf CLK_TCK)

xvfb_pid=""
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 10 number <&3 || { echo "idle_cpu: could not start Xvfb" >&2; exit 1; }
display=":$number"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Times the program's threads went to sleep: how often it woke up.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
     "family $(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')," \
     "model $(grep -m1 '^model\s' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')"
for backend in headless sdl2; do
  pids=()
  for program in "$@"; do
    DISPLAY=$display BRINDLE_DISPLAY=$backend "$program" &
    pids+=($!)
  done
  sleep 2  # past the start-up
  before=()
  woken=()
  for pid in "${pids[@]}"; do before+=("$(cpu_ticks "$pid")"); woken+=("$(wakeups "$pid")"); done
  sleep "$seconds"
  program=("$@")
  for i in "${!pids[@]}"; do
    used=$(( $(cpu_ticks "${pids[$i]}") - before[i] ))
    wakes=$(( $(wakeups "${pids[$i]}") - woken[i] ))
    awk -v d="$backend" -v name="${program[$i]}" -v t="$used" -v w="$wakes" -v hz="$ticks" -v s="$seconds" \
      'BEGIN { printf "%-8s %-40s %5.2f %% of one core (%d ticks in %d s), %.1f wake-ups/s\n", d, name, 100 * t / hz / s, t, s, w / s }'
  done
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  pids=()
done
