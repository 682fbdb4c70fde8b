"""What the end-to-end tests share for driving programs on an X display: the
X tools run with a timeout, a window's place and its client area, a
screenshot of it, and Wine set up for a program of its own."""

import os
import subprocess


class Failure(Exception):
    pass


def run(cmd, timeout=10, check=True, env=None, stdin=None):
    """Runs a helper tool with a timeout; returns its stdout as bytes."""
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                          env=env, input=stdin)
    if check and done.returncode != 0:
        raise Failure("%s failed (%d): %s" % (" ".join(cmd), done.returncode,
                                              done.stderr.decode(errors="replace").strip()))
    return done.stdout


def window_rect(wid, env=None):
    """The X window's rectangle as (x, y, width, height) in root coordinates."""
    fields = {}
    for line in run(["xwininfo", "-id", str(wid)], env=env).decode().splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    try:
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))
    except (KeyError, ValueError):
        raise Failure("cannot read the geometry of window %d" % wid)


def client_in(outer, client):
    """The client area of `client` = (width, height) in the X window `outer`
    (x, y, width, height), or None while the window does not have it. The X
    window is the client area itself (SDL, or a window manager drawing the
    frame), or the whole window with a frame the program's system draws
    (Wine without a window manager): equal borders left, right and below,
    the caption above."""
    x, y, w, h = outer
    cw, ch = client
    border, odd = divmod(w - cw, 2)
    top = h - ch - border
    if w < cw or odd or top < border:
        return None
    return (x + border, y + top, cw, ch)


def grab(rect, env=None):
    """The screen's pixels in `rect`, as rows of RGB bytes."""
    x, y, w, h = rect
    data = run(["import", "-silent", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                "-depth", "8", "rgb:-"], timeout=20, env=env)
    if len(data) != w * h * 3:
        raise Failure("screenshot has %d bytes, expected %d" % (len(data), w * h * 3))
    return data


def wine_environment(wineprefix):
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    # A crash ends the process instead of waiting in Wine's crash dialog.
    env["WINEDLLOVERRIDES"] = "winedbg.exe,winemenubuilder.exe=d"
    if wineprefix:
        env["WINEPREFIX"] = os.path.abspath(wineprefix)
    return env


def unmanage_under_wine(wine, program, env):
    """Wine hands its windows to the window manager by default and, when one
    is destroyed, waits up to two seconds for the manager to withdraw it.
    Xvfb runs none, so for this program only Wine is told to manage (and
    frame) the windows itself."""
    key = "HKCU\\Software\\Wine\\AppDefaults\\%s\\X11 Driver" % os.path.basename(program)
    subprocess.run([wine, "reg", "add", key, "/v", "Managed", "/d", "N", "/f"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
