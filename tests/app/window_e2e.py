#!/usr/bin/env python3
"""End-to-end check of the Brindle window on a real X display.

Starts the program (natively, or brindle.exe under Wine), and checks:
  - a window titled "Brindle" appears, centred on the screen, with a
    640 x 640 client area;
  - with the process stopped (SIGSTOP) so the picture is still, the 25 tiles
    hold 25 consecutive textures of the sequence, tile k the latest texture
    n = k mod 25, each byte-identical to the exporter's output;
  - after SIGCONT, Alt+F4 ends the program with exit code 0 within a second.

Natively it runs on a private Xvfb, never on the caller's display; under
Wine on the display of Wine's session (DISPLAY), which the other Wine tests
share. Exit status: 0 pass, 1 fail, 77 skipped (no Xvfb, X tools or display).
"""

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import PrivateX, PrivateXError  # noqa: E402
from x_tools import (Failure, client_in, grab, run, unmanage_under_wine,  # noqa: E402
                     window_rect, wine_environment as environment_for_wine)

SKIP = 77
CLIENT = 640
TILE = 128
TILES_PER_ROW = CLIENT // TILE
TILE_COUNT = TILES_PER_ROW * TILES_PER_ROW
TEXTURE_BYTES = TILE * TILE * 4
# Slack for "centred": the framework centres the outer window in the
# full-screen client area, which leaves out the caption (and a task bar).
CENTRE_SLACK = 32
EXIT_DEADLINE = 1.0
TOOLS = ("xdpyinfo", "xdotool", "xwininfo", "import")


def wait_until(what, predicate, timeout, proc, interval=0.05):
    """Polls `predicate` until it returns a true value; fails on timeout or
    when the program ends first."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if proc.poll() is not None:
            raise Failure("the program ended (code %d) while waiting for %s"
                          % (proc.returncode, what))
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def find_window():
    out = run(["xdotool", "search", "--onlyvisible", "--name", "^Brindle$"], check=False)
    ids = out.split()
    return int(ids[0]) if len(ids) == 1 else None


def window_name(wid):
    return run(["xdotool", "getwindowname", str(wid)]).decode(errors="replace").strip()


def client_rect(wid):
    """The client area in root coordinates, or None while it is not 640 x 640."""
    return client_in(window_rect(wid), (CLIENT, CLIENT))


def screen_size():
    for line in run(["xdpyinfo"]).decode().splitlines():
        line = line.strip()
        if line.startswith("dimensions:"):
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    raise Failure("xdpyinfo shows no screen dimensions")


def tile_planes(picture, k):
    """Tile k of a 640 x 640 RGB picture as its red, green and blue planes."""
    x0 = (k % TILES_PER_ROW) * TILE
    y0 = (k // TILES_PER_ROW) * TILE
    rows = b"".join(picture[((y0 + r) * CLIENT + x0) * 3:((y0 + r) * CLIENT + x0 + TILE) * 3]
                    for r in range(TILE))
    return rows[0::3] + rows[1::3] + rows[2::3]


def texture_planes(raw):
    """An exported texture (per Pixel blue, green, red, 0) as red, green and
    blue planes, comparable with tile_planes."""
    return raw[2::4] + raw[1::4] + raw[0::4]


def all_tiles_drawn(picture):
    """True when no tile is a single flat colour (the class background)."""
    for k in range(TILE_COUNT):
        planes = tile_planes(picture, k)
        if planes.count(planes[0:1]) != len(planes):
            continue
        return False
    return True


class Reference:
    """Textures of the sequence from the exporter, looked up by content.
    Exports grow by doubling, up to `limit` textures. Some textures are
    identical (every texture that comes out all black, for one), so a
    content can stand for several indices."""

    def __init__(self, export_cmd, env, workdir, limit):
        self.export_cmd = export_cmd
        self.env = env
        self.workdir = workdir
        self.limit = limit
        self.exported = 0
        self.indices_of = {}
        self.chunks = []  # (first, count, path)

    def extend(self):
        if self.exported >= self.limit:
            return False
        count = min(max(256, self.exported), self.limit - self.exported)
        path = os.path.join(self.workdir, "textures-%d.raw" % self.exported)
        run(self.export_cmd + ["--first", str(self.exported), "--count", str(count),
                               "--format", "raw", "--output", path], timeout=120, env=self.env)
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != count * TEXTURE_BYTES:
            raise Failure("the exporter wrote %d bytes for %d textures" % (len(data), count))
        for i in range(count):
            planes = texture_planes(data[i * TEXTURE_BYTES:(i + 1) * TEXTURE_BYTES])
            self.indices_of.setdefault(hashlib.sha256(planes).digest(), []).append(
                self.exported + i)
        self.chunks.append((self.exported, count, path))
        self.exported += count
        return True

    def planes(self, index):
        for first, count, path in self.chunks:
            if first <= index < first + count:
                with open(path, "rb") as f:
                    f.seek((index - first) * TEXTURE_BYTES)
                    return texture_planes(f.read(TEXTURE_BYTES))
        raise KeyError(index)

    def identify(self, picture):
        """For each tile, the indices of the exported textures it shows,
        each match checked byte for byte."""
        found = []
        for k in range(TILE_COUNT):
            planes = tile_planes(picture, k)
            indices = self.indices_of.get(hashlib.sha256(planes).digest(), [])
            if indices and self.planes(indices[0]) != planes:
                indices = []
            found.append(indices)
        return found


def consecutive_run(found):
    """The texture of each tile when the tiles show 25 consecutive textures
    of the sequence, tile k the one that is k mod 25; else None."""
    for start in sorted({i - d for indices in found for i in indices for d in range(TILE_COUNT)
                         if i - d >= 0}):
        chosen = [start + (k - start) % TILE_COUNT for k in range(TILE_COUNT)]
        if all(c in indices for c, indices in zip(chosen, found)):
            return chosen
    return None


def may_be_further(found, exported):
    """Whether exporting more textures can still help: some tile matches
    none yet, or the export does not yet reach a full row of tiles beyond
    the latest texture seen (a later duplicate of an earlier texture)."""
    if not all(found):
        return True
    return exported <= max(i for indices in found for i in indices) + TILE_COUNT


def misplaced_tile(found):
    """A tile showing a texture of the sequence that belongs elsewhere."""
    for k, indices in enumerate(found):
        if indices and all(i % TILE_COUNT != k for i in indices):
            return k, indices[0]
    return None


def check_picture(proc, rect, reference, attempts, save):
    """Stops the program, reads its picture and checks the tiles; retries
    with a new picture while the tiles are not 25 consecutive textures yet
    (a tile caught before the display showed it)."""
    for attempt in range(attempts):
        os.kill(proc.pid, signal.SIGSTOP)
        try:
            time.sleep(0.1)  # let the X server finish what it was given
            picture = grab(rect)
        finally:
            os.kill(proc.pid, signal.SIGCONT)
        found = reference.identify(picture)
        while (consecutive_run(found) is None and may_be_further(found, reference.exported)
               and reference.extend()):
            found = reference.identify(picture)
        chosen = consecutive_run(found)
        if chosen is not None:
            if save:
                save_png(picture, save)
            return chosen
        wrong = misplaced_tile(found)
        if wrong is not None:
            raise Failure("tile %d shows texture %d, which belongs to tile %d"
                          % (wrong[0], wrong[1], wrong[1] % TILE_COUNT))
        print("attempt %d: tiles show textures %s" % (attempt + 1, found))
        time.sleep(0.2)
    raise Failure("the tiles never showed 25 consecutive textures of the sequence")


def save_png(picture, path):
    tmp = path + ".tmp.png"
    p = subprocess.run(["convert", "-size", "%dx%d" % (CLIENT, CLIENT), "-depth", "8", "rgb:-",
                        "-strip", tmp], input=picture, timeout=20)
    if p.returncode != 0:
        raise Failure("cannot write %s" % path)
    os.replace(tmp, path)


def release_keys():
    """xdotool sends to a focused window through XTEST, as real key presses;
    when the window goes on the press, its releases can be lost, and the X
    server would keep Alt and F4 down for every later program."""
    run(["xdotool", "keyup", "Alt_L", "F4"], check=False)


def close_with_alt_f4(proc, wid):
    start = time.monotonic()
    # The release events can find the window already gone; that is no error.
    run(["xdotool", "key", "--window", str(wid), "alt+F4"], check=False)
    release_keys()
    try:
        code = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Alt+F4")
    elapsed = time.monotonic() - start
    if code != 0:
        raise Failure("the program ended with code %d after Alt+F4" % code)
    if elapsed > EXIT_DEADLINE:
        raise Failure("the program took %.2f s to end after Alt+F4" % elapsed)
    print("ended with code 0, %.3f s after Alt+F4" % elapsed)


def wine_environment(args):
    return environment_for_wine(args.wineprefix)


def start_program(args):
    env = dict(os.environ)
    if args.wine:
        env = wine_environment(args)
        unmanage_under_wine(args.wine, args.program, env)
        cmd = [args.wine, args.program]
    else:
        env["BRINDLE_DISPLAY"] = "sdl2"
        cmd = [args.program]
    return subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL)


def check(args, workdir):
    release_keys()
    proc = start_program(args)
    try:
        wid = wait_until("the Brindle window", find_window, args.start_timeout, proc)
        name = window_name(wid)
        if name != "Brindle":
            raise Failure("the window is titled %r" % name)
        # Created at 100 x 100, the window is sized and then centred: two
        # moves, which can reach the X server one at a time (Wine), so the
        # centred place is waited for as well.
        rect = wait_until("a 640 x 640 client area", lambda: client_rect(wid), 10, proc)
        sw, sh = screen_size()

        def centre_offset():
            r = client_rect(wid) or rect
            return r, r[0] + CLIENT // 2 - sw // 2, r[1] + CLIENT // 2 - sh // 2

        def centred():
            r, dx, dy = centre_offset()
            return r if abs(dx) <= CENTRE_SLACK and abs(dy) <= CENTRE_SLACK else None

        try:
            rect = wait_until("the window to be centred", centred, 5, proc)
        except Failure:
            _, dx, dy = centre_offset()
            raise Failure("the window is not centred: its centre is off by (%d, %d)" % (dx, dy))
        print("client area at (%d, %d) on a %d x %d screen" % (rect[0], rect[1], sw, sh))
        wait_until("all 25 tiles drawn", lambda: all_tiles_drawn(grab(rect)), 30, proc, 0.02)
        exporter_env = wine_environment(args) if args.exporter_under_wine else None
        reference = Reference(args.exporter, exporter_env, workdir, args.limit)
        found = check_picture(proc, rect, reference, 5, args.screenshot)
        print("tiles show textures %d to %d" % (min(found), max(found)))
        close_with_alt_f4(proc, wid)
    finally:
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGCONT)
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--exporter", required=True, nargs="+",
                        help="the exporter command (native path, or wine and the .exe)")
    parser.add_argument("--exporter-jobs", type=int,
                        help="threads for --exporter (not for --prefer-exporter)")
    parser.add_argument("--prefer-exporter",
                        help="a native exporter to use instead of --exporter when it exists")
    parser.add_argument("--wine", help="run the program with this Wine loader")
    parser.add_argument("--wineprefix")
    parser.add_argument("--start-timeout", type=float, default=60)
    parser.add_argument("--limit", type=int, default=1 << 14,
                        help="highest number of textures to export for identification")
    parser.add_argument("--screenshot", help="save the checked client area as this PNG")
    args = parser.parse_args()

    missing = [t for t in TOOLS + ("Xvfb",) if shutil.which(t) is None]
    if missing:
        print("skipped: missing X tools: %s" % " ".join(missing))
        return SKIP
    if args.wine:
        # Wine's session (its wineserver and desktop, shared with the other
        # Wine tests) lives on the display it was started on; a window on
        # another server is not placed as the program asks.
        return check_on_wine_display(args)
    # The program, the X tools and the keys they send go to a private X
    # server, never to the caller's display.
    try:
        server = PrivateX()
    except PrivateXError as e:
        print("FAIL: %s" % e)
        return 1
    with server:
        os.environ["DISPLAY"] = server.name
        return check_on_display(args)


def check_on_wine_display(args):
    if not os.environ.get("DISPLAY"):
        print("skipped: no X display for Wine (DISPLAY is not set)")
        return SKIP
    if subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                      timeout=10).returncode != 0:
        print("skipped: cannot open the X display %s" % os.environ["DISPLAY"])
        return SKIP
    return check_on_display(args)


def check_on_display(args):
    args.exporter_under_wine = bool(args.wine) and args.exporter[0] == args.wine
    if args.exporter_jobs:
        args.exporter = args.exporter + ["--jobs", str(args.exporter_jobs)]
    if args.prefer_exporter and os.access(args.prefer_exporter, os.X_OK):
        args.exporter = [args.prefer_exporter]
        args.exporter_under_wine = False
    print("reference textures from: %s" % " ".join(args.exporter))
    with tempfile.TemporaryDirectory(prefix="brindle-e2e-") as workdir:
        try:
            check(args, workdir)
        except (Failure, subprocess.TimeoutExpired) as e:
            print("FAIL: %s" % e)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
