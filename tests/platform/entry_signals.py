#!/usr/bin/env python3
"""SIGTERM and SIGINT on the headless display, through our `main`.

A shown window is asked to close and the program ends as on a close (0);
with no window the signal takes its default course (143, 130); so does a
second signal when the window refused to close.

  entry_signals.py <platform_entry_probe>
"""

import os
import signal
import subprocess
import sys
import time

CASES = [
    # (mode, signal, how many, expected exit code)
    ("window", signal.SIGTERM, 1, 0),
    ("window", signal.SIGINT, 1, 0),
    ("wait", signal.SIGTERM, 1, -signal.SIGTERM),
    ("wait", signal.SIGINT, 1, -signal.SIGINT),
    ("stubborn", signal.SIGTERM, 2, -signal.SIGTERM),
]


def run(probe, mode, number, count):
    env = dict(os.environ, BRINDLE_DISPLAY="headless")
    # SIGINT as an interactive shell leaves it, whatever this script inherited.
    proc = subprocess.Popen([probe, mode], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        if mode == "wait":
            time.sleep(0.3)  # past the start, waiting for messages
        elif proc.stdout.readline() != b"shown\n":
            return "no window shown"
        for _ in range(count):
            proc.send_signal(number)
            time.sleep(0.2)
        return proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        return "still running 10 s after the signal"
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    probe = sys.argv[1]
    failed = False
    for mode, number, count, expected in CASES:
        got = run(probe, mode, number, count)
        verdict = "ok" if got == expected else "FAIL"
        failed |= got != expected
        print("%s: %s after %d x %s: %s (expected %s)"
              % (verdict, mode, count, number.name, got, expected))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
