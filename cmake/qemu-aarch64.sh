#!/bin/sh
# Runs an AArch64 Linux program under qemu-user, with the cross toolchain's
# libraries as its root for the dynamic loader.
qemu=qemu-aarch64
command -v "$qemu" >/dev/null 2>&1 || qemu=qemu-aarch64-static
exec "$qemu" -L /usr/aarch64-linux-gnu "$@"
