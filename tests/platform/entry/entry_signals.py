#!/usr/bin/env python3
"""SIGTERM and SIGINT through our `main`, with the probe waiting in
GetMessageA.

On the headless display: a shown window is asked to close and the program
ends as on a close (0); with no window the signal takes its default course
(143, 130); so does a second signal when the window refused to close. On
the SDL2 display (a private Xvfb, when there is one and the build has the
display) the waiting GetMessageA wakes for the signal's close request, and
for the X server going away. SDL2 cases left out are named; with
--require-sdl2 (a build meant to have the display) a build without it fails.

  entry_signals.py <platform_entry_probe> [--require-sdl2]
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from private_x import PrivateX  # noqa: E402

CASES = [
    # (mode, signal, how many, expected exit code)
    ("window", signal.SIGTERM, 1, 0),
    ("window", signal.SIGINT, 1, 0),
    ("wait", signal.SIGTERM, 1, -signal.SIGTERM),
    ("wait", signal.SIGINT, 1, -signal.SIGINT),
    ("stubborn", signal.SIGTERM, 2, -signal.SIGTERM),
]


def run(probe, mode, number, count, display="headless", x=None):
    env = dict(os.environ, BRINDLE_DISPLAY=display)
    env.pop("DISPLAY", None)
    if x is not None:
        env["DISPLAY"] = x.name
    # SIGINT as an interactive shell leaves it, whatever this script inherited.
    proc = subprocess.Popen([probe, mode], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        if mode == "wait":
            time.sleep(0.3)  # past the start, waiting for messages
        elif proc.stdout.readline() != b"shown\n":
            return "no window shown"
        time.sleep(0.2)  # in GetMessageA by now
        for _ in range(count):
            if number is None:
                x.kill()
            else:
                proc.send_signal(number)
            time.sleep(0.2)
        return proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        return "still running 10 s after the signal"
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


SDL2_CASES = ((signal.SIGTERM, "SIGTERM"), (None, "the X server killed"))


def has_sdl2_display(probe):
    """Whether the build knows "sdl2": the probe lists the displays it knows
    when asked for one it does not."""
    known = subprocess.run([probe], env=dict(os.environ, BRINDLE_DISPLAY="?"),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=60).stderr
    return b'"sdl2"' in known


def report(what, got, expected):
    print("%s: %s: %s (expected %s)" % ("ok" if got == expected else "FAIL", what, got, expected))
    return got != expected


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--require-sdl2"]):
        sys.exit("usage: entry_signals.py <platform_entry_probe> [--require-sdl2]")
    probe = sys.argv[1]
    require_sdl2 = sys.argv[2:] == ["--require-sdl2"]
    failed = False
    for mode, number, count, expected in CASES:
        got = run(probe, mode, number, count)
        failed |= report("%s after %d x %s" % (mode, count, number.name), got, expected)
    reason = None
    if shutil.which("Xvfb") is None:
        reason = "no Xvfb"
    elif not has_sdl2_display(probe):
        reason = "this build has no SDL2 display"
        if require_sdl2:
            print("FAIL: %s, though it is meant to have one (libsdl2-dev not found?)" % reason)
            failed = True
    if reason is not None:
        print("SDL2 cases left out (%s):" % reason)
        for _, what in SDL2_CASES:
            print("  left out: sdl2 window after %s" % what)
        return 1 if failed else 0
    for number, what in SDL2_CASES:
        with PrivateX() as x:
            got = run(probe, "window", number, 1, "sdl2", x)
        failed |= report("sdl2 window after %s" % what, got, 0)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
