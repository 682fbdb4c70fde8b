"""What examples_e2e.py does with each example program, and what it checks.

A scenario gives the program the user's input through a Session (client
coordinates), captures the client area with session.snapshot once it shows
what the step must give, and checks it. A step that our layer is known to
fail natively for now runs through session.step, under its name. The captures are what the native and
the Wine runs must agree on, so every step waits for its own result before
the next input: nothing depends on how fast either system is.
"""

import math
import os
import struct
import subprocess
import tempfile
import time
import zlib

from x_tools import Failure


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Scenario:
    def __init__(self, title, client, arguments, run):
        self.title, self.client, self.arguments, self.run = title, client, arguments, run


# paint: 480 x 360, white paper, dark blue ink three pixels wide.
PAPER = 0xFFFFFF
INK = 0x203060


def paint_scenario(s, args):
    def inked(x, y):
        return lambda p: p.near(x, y, INK)

    def stroke(points, sync):
        """Presses at the first point, moves through the rest and releases at
        the last, waiting at each point for the ink the program must have
        drawn by then (`sync`: a point to look at, or None)."""
        s.move(*points[0])
        s.press()
        s.settle("the dot at %s" % (points[0],), inked(*points[0]))
        for point, look in zip(points[1:], sync):
            s.move(*point)
            if look is not None:
                s.settle("the stroke to %s" % (point,), inked(*look))
        s.release()

    blank = s.snapshot("blank", "the paper")
    expect(all(blank.pixel(x, y) == PAPER for x, y in ((0, 0), (479, 359), (240, 180))),
           "the canvas does not start white")

    # A stroke inside the window.
    stroke([(40, 40), (200, 80), (120, 200)], [(200, 80), (120, 200)])
    p = s.snapshot("stroke", "the first stroke")
    for x, y in ((40, 40), (120, 60), (200, 80), (160, 140), (120, 200)):
        expect(p.near(x, y, INK), "no ink at (%d, %d), on the stroke" % (x, y))
    expect(p.pixel(400, 300) == PAPER, "ink at (400, 300), away from the stroke")

    # Out of the window and back with the button down: the window keeps the
    # mouse, so the segments through the outside point are drawn where they
    # cross the canvas, and nothing joins the two inside points directly.
    stroke([(300, 100), (-60, 150), (420, 300)], [(150, 121), (420, 300)])
    p = s.snapshot("capture", "the stroke through the outside")
    expect(p.near(1, 142, INK), "the stroke leaving the window does not reach its edge")
    expect(p.near(100, 200, INK), "the stroke coming back from outside is missing")
    expect(p.pixel(360, 200) == PAPER,
           "ink between the stroke's two inside points, which the outside point separates")

    # Released outside: the window hears it, so moving back in draws nothing.
    stroke([(60, 300), (-40, 300)], [(1, 300)])
    s.move(200, 330)
    s.move(300, 330)
    s.move(440, 20)
    s.press()
    s.release()
    p = s.snapshot("released outside", "the dot after the release outside", inked(440, 20))
    for x, y in ((100, 317), (250, 330)):
        expect(p.pixel(x, y) == PAPER, "ink at (%d, %d): moves after the release outside drew"
               % (x, y))

    # Covered by another window and uncovered: the picture comes back whole.
    before = p

    def exposure():
        cover = s.cover(100, 80, 200, 150, "red")
        try:
            s.settle("the covering window", lambda p: p.pixel(200, 150) == 0xFF0000)
        finally:
            cover.kill()
            cover.wait()
        p = s.snapshot("exposed", "the picture after the cover went",
                       lambda p: p.pixel(200, 150) != 0xFF0000)
        expect(p == before, "the picture is not the same after another window covered it")

    s.step("exposure", exposure)

    # Larger: the picture stays where it was, the new canvas is white and
    # takes ink.
    s.move(240, 180)
    s.resize(600, 440)
    p = s.snapshot("resized", "the larger canvas",
                   lambda p: p.width == 600 and p.pixel(590, 430) == PAPER)
    expect(p.crop(0, 0, 480, 360) == before, "the picture changed when the window grew")
    expect(all(p.pixel(x, y) == PAPER for x, y in ((590, 20), (20, 430), (599, 439))),
           "the canvas that the window grew by is not white")
    stroke([(520, 380), (590, 430)], [(590, 430)])
    s.snapshot("drawn after resize", "a stroke on the new canvas", inked(555, 405))

    # The right button clears everything.
    s.click(300, 200, button=3)
    p = s.snapshot("cleared", "the cleared canvas", lambda p: p.pixel(120, 60) == PAPER)
    expect(p.data == bytes([255]) * len(p.data), "the canvas is not all white after the clear")
    s.close_with_escape()


# clock: 240 x 240, started at second 0 for ten ticks of 200 ms.
HAND = 0xC02020
FACE = 0xFFFFFF


def hand_points_at(picture, second):
    """Whether the hand points at `second`: red along its direction, at
    half and at three quarters of the face's radius (the face fills the
    smaller side), and face-white along the opposite direction."""
    cx, cy = picture.width // 2, picture.height // 2
    radius = min(picture.width, picture.height) / 2

    def along(s, fraction):
        angle = math.radians(6 * s)
        return (round(cx + fraction * radius * math.sin(angle)),
                round(cy - fraction * radius * math.cos(angle)))

    return (all(picture.near(*along(second, f), HAND) for f in (0.5, 0.75)) and
            picture.pixel(*along(second + 30, 0.5)) == FACE)


def clock_scenario(s, args):
    cpu_start, wall_start = s.cpu_seconds(), time.monotonic()
    p = s.snapshot("ten seconds", "the hand at 10 s", lambda p: hand_points_at(p, 10))
    expect(p.pixel(120, 120) == HAND, "the hand does not start at the centre")
    for second in (0, 9, 11, 20):
        expect(not hand_points_at(p, second), "the hand also points at %d s" % second)
    # The timer has stopped: the picture stays.
    time.sleep(0.6)
    expect(s.grab() == p, "the picture changed after the last tick")
    cpu_end, wall_end = s.cpu_seconds(), time.monotonic()
    if cpu_start is not None and cpu_end is not None:
        print("%s: %.2f s of CPU time in %.2f s of ticks and waiting"
              % (s.kind, cpu_end - cpu_start, wall_end - wall_start))

    # Larger and wider: the face is scaled to the smaller side, centred.
    s.move(120, 120)
    s.resize(360, 300)
    p = s.snapshot("resized", "the face at 360 x 300",
                   lambda p: p.width == 360 and hand_points_at(p, 10))
    expect(p.pixel(180, 150) == HAND, "the hand does not start at the new centre")
    expect(p.pixel(5, 150) != FACE and p.pixel(354, 150) != FACE,
           "the face is not centred in the wider window")
    s.close_with_escape()


# browse: 640 x 640, 25 textures from --first.
TILE = 128
TILES = 5
FIRST = 12340


class References:
    """Textures of the sequence from the native exporter, as RGB bytes."""

    def __init__(self, exporter):
        if not exporter or not os.access(exporter, os.X_OK):
            raise Failure("no native exporter at %s for the reference textures" % exporter)
        self.textures = {}
        with tempfile.TemporaryDirectory(prefix="brindle-references-") as workdir:
            for first, count in ((0, 30), (FIRST, 60)):
                path = os.path.join(workdir, "%d.raw" % first)
                subprocess.run([exporter, "--first", str(first), "--count", str(count),
                                "--format", "raw", "--output", path], check=True, timeout=120,
                               stdout=subprocess.DEVNULL)
                with open(path, "rb") as f:
                    raw = f.read()
                for i in range(count):
                    texture = raw[i * TILE * TILE * 4:(i + 1) * TILE * TILE * 4]
                    rgb = bytearray(TILE * TILE * 3)
                    rgb[0::3], rgb[1::3], rgb[2::3] = texture[2::4], texture[1::4], texture[0::4]
                    self.textures[first + i] = bytes(rgb)

    def check_grid(self, picture, first):
        for k in range(TILES * TILES):
            tile = picture.crop((k % TILES) * TILE, (k // TILES) * TILE, TILE, TILE)
            expect(tile.data == self.textures[first + k],
                   "tile %d does not show texture %d" % (k, first + k))


def decode_png(path):
    """An 8-bit RGB PNG file's pixels as RGB bytes, and its size."""
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        expect(zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:
                                                                    at + 12 + length])[0],
               "%s: bad CRC in its %s chunk" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    expect(header is not None and header[2:5] == (8, 2, 0), "%s is not 8-bit RGB" % path)
    width, height = header[0], header[1]
    rows, stride, out = zlib.decompress(idat), width * 3, bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind, row = rows[y * (stride + 1)], bytearray(rows[y * (stride + 1) + 1:
                                                          (y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b, c = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        previous = row
    return width, height, bytes(out)


def browse_scenario(s, args):
    references = References(args.exporter)

    def tile_centre(k):
        return ((k % TILES) * TILE + TILE // 2, (k // TILES) * TILE + TILE // 2)

    def title_for(index, note=""):
        return "Brindle texture {:,}{}".format(index, note)

    s.move(*tile_centre(5))
    s.wait_title(title_for(FIRST + 5))
    first_picture = s.snapshot("first", "the first grid")
    references.check_grid(first_picture, FIRST)

    # The keys move the grid; the title follows the texture under the mouse.
    for key, first in (("Right", FIRST + 1), ("Down", FIRST + 6), ("Next", FIRST + 31)):
        s.key(key)
        s.wait_title(title_for(first + 5))
        references.check_grid(s.snapshot("after %s" % key, "the grid after %s" % key), first)
    for key, first in (("Prior", FIRST + 6), ("Up", FIRST + 1), ("Left", FIRST)):
        s.key(key)
        s.wait_title(title_for(first + 5))
    expect(s.snapshot("back", "the grid back at the start") == first_picture,
           "the grid is not the same after going back to its first texture")

    # Control and a click save the texture under the mouse; a plain click
    # saves nothing.
    def saved_name(index):
        return "brindle-texture-%d.png" % index

    s.click(*tile_centre(7), control=True)
    s.wait_title(title_for(FIRST + 7, ": saved " + saved_name(FIRST + 7)))
    s.click(*tile_centre(8))
    s.wait_title(title_for(FIRST + 8))
    s.click(*tile_centre(9), control=True)
    s.wait_title(title_for(FIRST + 9, ": saved " + saved_name(FIRST + 9)))
    files = sorted(os.listdir(s.workdir))
    expect(files == [saved_name(FIRST + 7), saved_name(FIRST + 9)],
           "the folder holds %s after two saves and a plain click" % files)
    for index in (FIRST + 7, FIRST + 9):
        width, height, pixels = decode_png(os.path.join(s.workdir, saved_name(index)))
        expect((width, height) == (TILE, TILE), "%s is %d x %d" % (saved_name(index), width,
                                                                  height))
        expect(pixels == references.textures[index],
               "%s does not hold texture %d" % (saved_name(index), index))

    # Home goes to texture 0, and no key goes before it.
    s.key("Home")
    s.wait_title(title_for(9))
    references.check_grid(s.snapshot("home", "the grid at texture 0"), 0)
    s.key("Left")
    s.key("Up")
    s.key("Prior")
    s.key("Right")
    s.wait_title(title_for(10))
    references.check_grid(s.snapshot("one on", "the grid at texture 1"), 1)
    s.close_with_escape()


SCENARIOS = {
    "paint": Scenario("^Paint$", (480, 360), [], paint_scenario),
    "clock": Scenario("^Clock$", (240, 240), ["--second", "0", "--ticks", "10", "--interval",
                                              "200"], clock_scenario),
    "browse": Scenario("^Brindle texture", (640, 640), ["--first", str(FIRST)], browse_scenario),
}
