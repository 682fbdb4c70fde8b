#!/bin/sh
# The Windows exporter, under Wine, on a full disk: the failure names the
# disk's reason ("No space left on device"), for a file and for standard
# output, and no temporary is left. The disk is a small tmpfs of the test's
# own, which only root can mount; elsewhere the test says it is skipped.
#
#   windows_full_disk_test.sh <wine> <brindle-export.exe> <work dir>
set -eu
wine=$1 exporter=$2 work=$3
# A run ended by its timeout leaves its disk mounted.
if mountpoint -q "$work/disk" 2>/dev/null; then umount "$work/disk"; fi
rm -rf "$work"
mkdir -p "$work/disk"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=100k tmpfs "$work/disk" 2>"$work/mount.err"; then
  echo "skipped: a full disk of the test's own needs root to mount a tmpfs: $(cat "$work/mount.err")"
  exit 0
fi
trap 'umount "$work/disk"' EXIT

# expect_failure <expected stderr> <exporter arguments...>: runs the
# exporter in the disk's directory, standard output into the disk; its
# stderr is compared without the CR of its line ends.
expect_failure() {
  expected=$1
  shift
  status=0
  (cd "$work/disk" && "$wine" "$exporter" "$@" >stdout.raw 2>"$work/err") || status=$?
  if [ "$status" -ne 2 ] || [ "$(tr -d '\r' <"$work/err")" != "$expected" ]; then
    echo "FAIL: brindle-export $* gave status $status and:"
    cat "$work/err"
    echo "instead of: $expected"
    exit 1
  fi
  rm -f "$work/disk/stdout.raw"
}

# Three textures, 196,608 bytes, on 102,400 bytes: the second write is cut
# short by the full disk.
expect_failure "brindle-export: cannot write 'out.raw': No space left on device" -n 3 -o out.raw
expect_failure "brindle-export: cannot write to standard output: No space left on device" -n 3

left=$(ls -A "$work/disk")
if [ -n "$left" ]; then
  echo "FAIL: the full disk still holds: $left"
  exit 1
fi
echo "PASS"
