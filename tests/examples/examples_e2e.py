#!/usr/bin/env python3
"""End-to-end check of an example program (paint, clock, browse), driven
on an X display with xdotool (keys, buttons, window sizes) and XTEST's
pointer motion (xtest_pointer.py).

The example's scenario gives the program its input step by step and captures
the client area after each step, once the picture has settled; it checks
what each picture must show (and the titles and saved files). A run is made
natively (the SDL2 display, on a private Xvfb) and, for a Windows build,
under Wine (on Wine's display, DISPLAY, which the other Wine tests share).
With both, the two runs' pictures must be the same to the pixel.

Exit status: 0 pass, 1 fail, 77 skipped (a missing tool or display, no
native program beside a Windows one, or a step our layer fails as known,
--native-fault; the Wine run and every other step still count).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import PrivateX, PrivateXError  # noqa: E402
from x_tools import (Failure, client_in, grab, run, unmanage_under_wine,  # noqa: E402
                     window_rect, wine_environment)
from xtest_pointer import XTestError, XTestPointer  # noqa: E402
import examples_scenarios  # noqa: E402

SKIP = 77
TOOLS = ("xdotool", "xwininfo", "xdpyinfo", "xmessage", "import", "convert")
SETTLE_TIMEOUT = 20.0


class Picture:
    """A captured client area: RGB bytes, rows top to bottom."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def __eq__(self, other):
        return isinstance(other, Picture) and (self.width, self.height, self.data) == (
            other.width, other.height, other.data)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise Failure("pixel (%d, %d) is outside the %d x %d picture"
                          % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return (self.data[i] << 16) | (self.data[i + 1] << 8) | self.data[i + 2]

    def near(self, x, y, colour, reach=1):
        """Whether `colour` is within `reach` pixels of (x, y)."""
        return any(self.pixel(x + dx, y + dy) == colour
                   for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
                   if 0 <= x + dx < self.width and 0 <= y + dy < self.height)

    def crop(self, x0, y0, width, height):
        rows = [self.data[((y0 + r) * self.width + x0) * 3:((y0 + r) * self.width + x0 + width) * 3]
                for r in range(height)]
        return Picture(width, height, b"".join(rows))

    def first_difference(self, other):
        for y in range(self.height):
            for x in range(self.width):
                if self.pixel(x, y) != other.pixel(x, y):
                    return x, y
        return None

    def save(self, path, env):
        run(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8", "rgb:-",
             "-strip", path], timeout=20, env=env, stdin=self.data)


class Session:
    """One run of the program on one X display: its window, the input the
    scenario gives it and the pictures it captures."""

    def __init__(self, kind, cmd, env, title, client, workdir, known_faults):
        self.kind = kind  # "native" or "wine"
        self.known_faults = known_faults  # step name: why it fails in this run
        self.failed_steps = []  # (name, why, failure) of known faults seen
        self.env = env
        self.title_pattern = title
        self.client_size = client
        self.workdir = workdir
        self.pictures = []  # (label, Picture)
        self.pointer = XTestPointer(env["DISPLAY"])
        self.proc = subprocess.Popen(cmd, env=env, cwd=workdir, stdin=subprocess.DEVNULL)
        self.cpu_at_start = None
        try:
            self.wid = self.wait("the program's window", self.find_window, 60)
            self.rect = self.wait("a %d x %d client area" % client, self.settled_client_rect, 20)
        except BaseException:
            self.end()
            raise

    def tool(self, *cmd, check=True):
        return run(list(cmd), timeout=20, check=check, env=self.env)

    def wait(self, what, predicate, timeout, interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if self.proc.poll() is not None:
                raise Failure("%s: the program ended (code %d) while waiting for %s"
                              % (self.kind, self.proc.returncode, what))
            if time.monotonic() > deadline:
                raise Failure("%s: timed out after %.0f s waiting for %s"
                              % (self.kind, timeout, what))
            time.sleep(interval)

    def find_window(self):
        ids = self.tool("xdotool", "search", "--onlyvisible", "--name", self.title_pattern,
                        check=False).split()
        return int(ids[0]) if len(ids) == 1 else None

    def title(self):
        return self.tool("xdotool", "getwindowname", str(self.wid)).decode(
            errors="replace").strip()

    def outer_rect(self):
        return window_rect(self.wid, self.env)

    def client_rect(self):
        """The client area in root coordinates, or None while the window
        does not have the client size."""
        return client_in(self.outer_rect(), self.client_size)

    def settled_client_rect(self):
        first = self.client_rect()
        time.sleep(0.1)
        return first if first is not None and first == self.client_rect() else None

    # Input, in client coordinates.
    def at(self, x, y):
        return str(self.rect[0] + x), str(self.rect[1] + y)

    def move(self, x, y):
        self.pointer.move(self.rect[0] + x, self.rect[1] + y)
        time.sleep(0.05)

    def press(self, button=1):
        self.tool("xdotool", "mousedown", str(button))

    def release(self, button=1):
        self.tool("xdotool", "mouseup", str(button))

    def click(self, x, y, button=1, control=False):
        self.move(x, y)
        if control:
            self.tool("xdotool", "keydown", "Control_L")
        self.tool("xdotool", "click", str(button))
        if control:
            self.tool("xdotool", "keyup", "Control_L")

    def key(self, name):
        """A key press as the user makes it (XTEST), to the window under the
        pointer, which the scenario keeps inside the client area."""
        self.tool("xdotool", "key", name)

    def resize(self, width, height):
        """A new client size, as the user gives it: the SDL2 window is the
        client area, resized directly (there is no window manager); Wine's
        frame is dragged by its bottom-right corner."""
        if self.kind == "native":
            self.tool("xdotool", "windowsize", str(self.wid), str(width), str(height))
        else:
            x, y, w, h = self.outer_rect()
            dx, dy = width - self.client_size[0], height - self.client_size[1]
            self.pointer.move(x + w - 1, y + h - 1)
            self.press()
            for step in range(1, 5):
                time.sleep(0.1)
                self.pointer.move(x + w - 1 + dx * step // 4, y + h - 1 + dy * step // 4)
            time.sleep(0.1)
            self.release()
        self.client_size = (width, height)
        self.rect = self.wait("a %d x %d client area" % (width, height),
                              self.settled_client_rect, 20)

    def cover(self, x, y, width, height, colour):
        """Another window over part of the client area; returns its process."""
        cover = subprocess.Popen(["xmessage", "-geometry", "%dx%d+%s+%s" % (width, height,
                                                                            *self.at(x, y)),
                                  "-bg", colour, "-fg", colour, "cover"],
                                 env=self.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        return cover

    def step(self, name, run):
        """Runs the scenario's step `name`. A failure of a step this run is
        known to fail is noted, with its pictures left out, and the
        scenario goes on."""
        pictures = len(self.pictures)
        try:
            run()
        except Failure as failure:
            if name not in self.known_faults:
                raise
            del self.pictures[pictures:]
            self.failed_steps.append((name, self.known_faults[name], failure))
            print("%s: step %s failed as known (%s): %s" % (self.kind, name,
                                                            self.known_faults[name], failure))

    # Pictures.
    def grab(self):
        return Picture(self.rect[2], self.rect[3], grab(self.rect, self.env))

    def settle(self, what, predicate=lambda picture: True):
        """The client area once `predicate` holds for it and two captures in
        a row are the same."""
        previous = [None]

        def settled():
            picture = self.grab()
            done = predicate(picture) and picture == previous[0]
            previous[0] = picture if predicate(picture) else None
            return picture if done else None

        return self.wait(what, settled, SETTLE_TIMEOUT)

    def snapshot(self, label, what, predicate=lambda picture: True):
        picture = self.settle("%s (%s)" % (what, label), predicate)
        self.pictures.append((label, picture))
        return picture

    def wait_title(self, expected):
        return self.wait("the title %r (it is %r)" % (expected, self.title()),
                         lambda: self.title() == expected, SETTLE_TIMEOUT)

    def cpu_seconds(self):
        """The process's CPU time so far (user and system), or None."""
        try:
            with open("/proc/%d/stat" % self.proc.pid) as f:
                fields = f.read().rpartition(")")[2].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, ValueError, IndexError):
            return None

    def close_with_escape(self):
        self.key("Escape")
        try:
            code = self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the program did not end after Escape" % self.kind)
        if code != 0:
            raise Failure("%s: the program ended with code %d after Escape" % (self.kind, code))

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.pointer.close()


def release_input(env):
    """Keys and buttons a failed run may have left down on the X server."""
    run(["xdotool", "keyup", "Control_L", "mouseup", "1", "mouseup", "3"], check=False, env=env)


def run_scenario(args, kind, cmd, env, known_faults):
    """One run of the example's scenario; returns the session."""
    scenario = examples_scenarios.SCENARIOS[args.example]
    release_input(env)
    with tempfile.TemporaryDirectory(prefix="brindle-%s-%s-" % (args.example, kind)) as workdir:
        session = Session(kind, cmd + scenario.arguments, env, scenario.title, scenario.client,
                          workdir, known_faults)
        try:
            scenario.run(session, args)
        except Failure:
            save_pictures(args, kind, session.pictures, env)
            raise
        finally:
            session.end()
            release_input(env)
    print("%s: %d pictures, every other check passed" % (kind, len(session.pictures))
          if session.failed_steps else
          "%s: %d pictures, every check passed" % (kind, len(session.pictures)))
    return session


def save_pictures(args, kind, pictures, env):
    if not args.artifacts:
        return
    os.makedirs(args.artifacts, exist_ok=True)
    for i, (label, picture) in enumerate(pictures):
        path = os.path.join(args.artifacts, "%s-%02d-%s.png" % (kind, i, label))
        try:
            picture.save(path, env)
        except Failure as e:
            print("cannot save %s: %s" % (path, e))
    print("%s: pictures in %s" % (kind, args.artifacts))


def compare(args, native, wine, env, left_out):
    """The two runs' pictures, less those of the steps in `left_out`."""
    native = [(label, p) for label, p in native if label not in left_out]
    wine = [(label, p) for label, p in wine if label not in left_out]
    labels = ([label for label, _ in native], [label for label, _ in wine])
    if labels[0] != labels[1]:
        raise Failure("the runs captured different steps: %s and %s" % labels)
    for (label, a), (_, b) in zip(native, wine):
        if (a.width, a.height) != (b.width, b.height):
            raise Failure("%s: the client area is %d x %d natively, %d x %d under Wine"
                          % (label, a.width, a.height, b.width, b.height))
        if a != b:
            save_pictures(args, "native", native, env)
            save_pictures(args, "wine", wine, env)
            x, y = a.first_difference(b)
            count = sum(1 for i in range(0, len(a.data), 3) if a.data[i:i + 3] != b.data[i:i + 3])
            raise Failure("%s: %d pixels differ, the first at (%d, %d): %06x natively, %06x "
                          "under Wine" % (label, count, x, y, a.pixel(x, y), b.pixel(x, y)))
    print("the same pixels natively and under Wine in all %d pictures" % len(native))


def run_native(args):
    """The native run on a private Xvfb, never on the caller's display."""
    try:
        server = PrivateX()
    except PrivateXError as e:
        raise Failure(str(e))
    with server:
        env = dict(os.environ)
        env["DISPLAY"] = server.name
        env["BRINDLE_DISPLAY"] = "sdl2"
        return run_scenario(args, "native", [args.native], env, args.known_faults)


def run_wine(args):
    env = wine_environment(args.wineprefix)
    unmanage_under_wine(args.wine, args.windows, env)
    return run_scenario(args, "wine", [args.wine, args.windows], env, {})


def display_answers():
    return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=10).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--example", required=True, choices=sorted(examples_scenarios.SCENARIOS))
    parser.add_argument("--native", help="the native program")
    parser.add_argument("--windows", help="the Windows program, run under --wine")
    parser.add_argument("--wine")
    parser.add_argument("--wineprefix")
    parser.add_argument("--exporter", help="the native exporter, for reference textures")
    parser.add_argument("--artifacts", help="where to save the pictures of a failed run")
    parser.add_argument("--native-fault", action="append", default=[], metavar="STEP:WHY",
                        help="a step our layer is known to fail natively for now, and why: its "
                             "failure makes the test a skip, not a failure")
    args = parser.parse_args()
    args.known_faults = dict(fault.split(":", 1) for fault in args.native_fault)
    # The programs run in temporary folders of their own.
    for name in ("native", "windows", "exporter"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    missing = [t for t in TOOLS + ("Xvfb",) if shutil.which(t) is None]
    if missing:
        print("skipped: missing X tools: %s" % " ".join(missing))
        return SKIP
    native_note = None
    if args.native and not os.access(args.native, os.X_OK):
        native_note = ("there is no native %s at %s: build the native release first"
                       % (args.example, args.native))
    try:
        wine = None
        if args.windows:
            if not os.environ.get("DISPLAY") or not display_answers():
                print("skipped: no X display for Wine (DISPLAY is %r)"
                      % os.environ.get("DISPLAY"))
                return SKIP
            wine = run_wine(args)
        if native_note:
            print("skipped: %s" % native_note)
            return SKIP
        native = run_native(args) if args.native else None
        if wine is not None and native is not None:
            compare(args, native.pictures, wine.pictures, dict(os.environ),
                    {label for label, _ in wine.pictures} - {label for label, _ in native.pictures}
                    if native.failed_steps else set())
        if native is not None and native.failed_steps:
            print("skipped: natively, %s" % "; ".join(
                "step %s fails as known: %s" % (name, why) for name, why, _ in native.failed_steps))
            return SKIP
    except XTestError as e:
        print("skipped: %s" % e)
        return SKIP
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL: %s" % e)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
