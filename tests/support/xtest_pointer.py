"""The pointer moved as a mouse moves it, for the end-to-end tests: XTEST's
fake motion, which the X server reports as a device's motion (raw input
events included). `xdotool mousemove` warps the pointer instead, which a
program following the pointer through XInput2 (SDL's global mouse state
does) does not see."""

import ctypes
import ctypes.util


class XTestError(Exception):
    pass


class XTestPointer:
    """Opens its own connection to `display` (a DISPLAY name); `close` ends it."""

    def __init__(self, display):
        try:
            self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        except OSError as e:
            raise XTestError("cannot load libX11 and libXtst: %s" % e)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestQueryExtension.argtypes = [ctypes.c_void_p] + [
            ctypes.POINTER(ctypes.c_int)] * 4
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise XTestError("cannot open the X display %s" % display)
        numbers = [ctypes.c_int() for _ in range(4)]
        if not self.xtst.XTestQueryExtension(self.display, *[ctypes.byref(n) for n in numbers]):
            self.close()
            raise XTestError("the X display %s has no XTEST extension" % display)

    def move(self, x, y):
        """To (x, y) on the root window of the default screen."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None
