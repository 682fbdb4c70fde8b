#!/usr/bin/env python3
"""How the Brindle program ends other than by its close button.

  - SIGINT and SIGTERM close the window as the user would, so the program
    ends with code 0, on the headless display and on the SDL2 display;
  - the X server going away under the program (killed, or the client killed
    with `xdotool windowkill`) closes the window too: exit code 0 and one
    line on stderr, where Xlib would have ended it (an abort, before);
  - another client destroying the window (`xdotool windowclose`) closes it
    as the window manager's close would: exit code 0, nothing on stderr
    (Xlib's BadWindow report and exit code 1, before).

Each SDL2 case runs on a private Xvfb of its own, never on the caller's
display; they are left out, each named, without Xvfb and xdotool, or when
the build has no SDL2 display, which fails with --require-sdl2 (a build
meant to have it). Exit status: 0 pass, 1 fail.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import PrivateX, PrivateXError  # noqa: E402

LOST_LINE = "brindle: lost the connection to the X display; closing the windows"


class Failure(Exception):
    pass


def start(program, display, x=None):
    env = dict(os.environ)
    env["BRINDLE_DISPLAY"] = display
    env.pop("DISPLAY", None)
    # Under LeakSanitizer, no report of the suppressions used on stderr.
    env["LSAN_OPTIONS"] = (env.get("LSAN_OPTIONS", "") + ":print_suppressions=0").lstrip(":")
    if x is not None:
        env["DISPLAY"] = x.name
    # SIGINT as an interactive shell leaves it, whatever this script inherited.
    return subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def wait_for_window(proc, x, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise Failure("the program ended (code %d) before its window showed" % proc.returncode)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brindle$"],
                               env=dict(os.environ, DISPLAY=x.name), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=10)
        ids = found.stdout.split()
        if ids:
            return ids[0].decode()
        time.sleep(0.05)
    raise Failure("no Brindle window after %d s" % timeout)


def finish(proc, what, timeout=15):
    try:
        _, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise Failure("%s: the program did not end within %d s" % (what, timeout))
    return proc.returncode, err.decode(errors="replace")


def expect_clean_end(code, err, what, stderr_lines=()):
    if code != 0:
        raise Failure("%s: exit code %d (stderr: %r)" % (what, code, err))
    lines = [line for line in err.splitlines() if line]
    if lines != list(stderr_lines):
        raise Failure("%s: stderr %r, expected %r" % (what, lines, list(stderr_lines)))
    print("%s: exit code 0" % what)


def headless_signal(program, number):
    what = "headless, %s" % signal.Signals(number).name
    proc = start(program, "headless")
    # Nothing shows a headless window: give it time to make its one.
    time.sleep(1.5)
    if proc.poll() is not None:
        raise Failure("%s: the program ended early (code %d)" % (what, proc.returncode))
    proc.send_signal(number)
    expect_clean_end(*finish(proc, what), what)


def sdl2_case(program, what, end):
    x = PrivateX()
    try:
        proc = start(program, "sdl2", x)
        try:
            wid = wait_for_window(proc, x)
            lines = end(proc, x, wid)
            expect_clean_end(*finish(proc, what), what, lines)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    finally:
        x.kill()


def by_signal(number):
    def end(proc, x, wid):
        proc.send_signal(number)
        return ()
    return end


def by_killing_the_server(proc, x, wid):
    x.kill()
    return (LOST_LINE,)


def by_windowkill(proc, x, wid):
    subprocess.run(["xdotool", "windowkill", wid], env=dict(os.environ, DISPLAY=x.name),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    return (LOST_LINE,)


def by_windowclose(proc, x, wid):
    # Another client destroys the window itself; the connection stays up.
    subprocess.run(["xdotool", "windowclose", wid], env=dict(os.environ, DISPLAY=x.name),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    return ()


def has_sdl2_display(program):
    """Whether the build knows "sdl2": the program lists the displays it
    knows when asked for one it does not, before it starts."""
    probe = subprocess.run([program], env=dict(os.environ, BRINDLE_DISPLAY="?"),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=60)
    return b'"sdl2"' in probe.stderr


SDL2_CASES = (
    ("sdl2, SIGINT", by_signal(signal.SIGINT)),
    ("sdl2, SIGTERM", by_signal(signal.SIGTERM)),
    ("sdl2, X server killed", by_killing_the_server),
    ("sdl2, xdotool windowkill", by_windowkill),
    ("sdl2, xdotool windowclose", by_windowclose),
)


def sdl2_cases(args):
    """Runs the SDL2 cases, or names each one it leaves out and why; a
    build meant to have the SDL2 display fails without it."""
    missing = [t for t in ("Xvfb", "xdotool") if shutil.which(t) is None]
    if missing:
        reason = "missing %s" % " ".join(missing)
    elif not has_sdl2_display(args.program):
        reason = "this build has no SDL2 display"
        if args.require_sdl2:
            raise Failure("%s, though it is meant to have one (libsdl2-dev not found?)" % reason)
    else:
        for what, end in SDL2_CASES:
            sdl2_case(args.program, what, end)
        return
    print("SDL2 cases left out (%s):" % reason)
    for what, _ in SDL2_CASES:
        print("  left out: %s" % what)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--require-sdl2", action="store_true",
                        help="fail when the program has no SDL2 display")
    args = parser.parse_args()
    try:
        for number in (signal.SIGINT, signal.SIGTERM):
            headless_signal(args.program, number)
        sdl2_cases(args)
    except (Failure, PrivateXError, subprocess.TimeoutExpired) as e:
        print("FAIL: %s" % e)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
