#!/bin/sh
# Runs an AArch64 Linux program under qemu-user, with the cross toolchain's
# libraries as its root for the dynamic loader.
exec qemu-aarch64 -L /usr/aarch64-linux-gnu "$@"
