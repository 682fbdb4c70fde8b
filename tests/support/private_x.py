"""A private X server for the end-to-end tests: Xvfb on a display number it
picks itself (-displayfd), so a test never draws on the caller's desktop or
on another test's server."""

import os
import subprocess


class PrivateXError(Exception):
    pass


class PrivateX:
    """Starts at construction; `name` is its DISPLAY; `kill` ends it at once."""

    def __init__(self, screen="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb", buffering=0) as ready:
            while not number.endswith(b"\n"):
                c = ready.read(1)
                if not c:
                    break
                number += c
        if not number.strip().isdigit():
            self.kill()
            raise PrivateXError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
