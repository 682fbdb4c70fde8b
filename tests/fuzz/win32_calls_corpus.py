#!/usr/bin/env python3
"""Writes the seed corpus of the win32_calls fuzz target (corpus/win32_calls/):
small programs in the interpreter's encoding, written out readably here, the
faults fuzzing found among them, each reduced to the calls that show it.

    win32_calls_corpus.py [CORPUS_DIR]

The encoding follows win32_calls.cpp: a reaction table of one byte per kind
of message, then operations (a byte each, modulo 32), each followed by the
bytes of its arguments in the order the interpreter reads them.
"""

import os
import struct
import sys

# Kinds of message, in the interpreter's order (MessageKind).
KINDS = ["create", "nccreate", "destroy", "ncdestroy", "poschanging", "poschanged",
         "sizeormove", "minmax", "nccalcsize", "stylechanging", "activation", "focus", "show",
         "paint", "command", "keys", "other"]

ANSWERS = {"default": 0, "zero": 1, "one": 2, "minus_one": 3}


def reactions(**table):
    """One byte per kind: ops in bits 0-1, change in bit 2, answer in bits 3-4."""
    out = bytearray()
    for kind in KINDS:
        ops, change, answer = table.get(kind, (0, False, "default"))
        out.append(ops | (4 if change else 0) | (ANSWERS[answer] << 3))
    return bytes(out)


def u8(v):
    return bytes([v & 0xFF])


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def num(v):
    """An Int(): a small number, else a 32-bit one."""
    if -128 <= v <= 127:
        return u8(0) + struct.pack("<b", v)
    return u8(3) + u32(v)


def window(i):
    """The pool's i-th window (made in order from 0)."""
    return u8(8 * i + 4)


NULL = u8(0)
DESKTOP = u8(1)


def pool_pick(i, choices, first):
    """The byte that picks the pool's i-th entry: one whose value modulo
    `choices` names the pool (at least `first`) and whose eighth is i."""
    for b in range(8 * i, 8 * i + 8):
        if b % choices >= first:
            return u8(b)
    raise ValueError(i)


def dc(i):
    return pool_pick(i, 6, 3)


def bitmap(i):
    return pool_pick(i, 6, 4)


def text(s):
    return u8(len(s)) + s.encode()


WS_OVERLAPPED, WS_POPUP, WS_CHILD, WS_VISIBLE = 0, 0x80000000, 0x40000000, 0x10000000
WS_SYSMENU, WS_VSCROLL, WS_HSCROLL, WS_BORDER = 0x00080000, 0x00200000, 0x00100000, 0x00800000
WS_EX_STATICEDGE, WS_EX_NOPARENTNOTIFY = 0x00020000, 0x00000004
SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE = 1, 2, 4, 0x10
VK_MENU, VK_F10 = 0x12, 0x79
PLAIN, OWN_DC, CLASS_DC = 0, 1, 2


def create(cls, style, x, y, cx, cy, parent=NULL, ex=0, name="w"):
    return (u8(0) + u8(cls) + u32(ex) + u32(style) + num(x) + num(y) + num(cx) + num(cy) +
            parent + u8(0) + text(name))


def destroy(w):
    return u8(1) + w


def show(w, command):
    return u8(2) + w + u8(command + 2)


def set_window_pos(w, x, y, cx, cy, flags, after=u8(0)):
    return u8(3) + w + after + num(x) + num(y) + num(cx) + num(cy) + u16(flags)


def set_style(w, style):
    return u8(4) + w + u8(0) + u32(style)  # index 0 of the list: GWL_STYLE


def set_parent(child, parent):
    return u8(6) + child + parent


def query(w):
    return u8(7) + w + num(5) + num(5)


def send(w, message_index, wparam=0, lparam=0):
    return u8(8) + w + u8(message_index) + u32(wparam) + u32(lparam)


def pump(count=15):
    return u8(11) + u8(1) + u8(1) + u8(count)


def get_dc(w):
    return u8(12) + w


def release_dc(w, d):
    return u8(13) + w + d


def delete_dc(d):
    return u8(14) + d


def compatible_dc(d):
    return u8(15) + d


def make_bitmap(d, cx, cy):
    return u8(16) + d + num(cx) + num(cy)


def select(d, b):
    return u8(17) + d + b


def blit(dst, x, y, cx, cy, src, x1, y1, rop_index):
    return (u8(18) + dst + num(x) + num(y) + num(cx) + num(cy) + src + num(x1) + num(y1) +
            u8(rop_index))


def key(w, vk, down, alt=False):
    return u8(26) + w + u8(vk) + u8(1 if alt else 0) + u8(0 if down else 1) + (u8(0) if down else b"")


def paint(w):
    return u8(27) + w + u8(3)


def local_alloc(size_index, zeroed=False):
    return u8(28) + u8(1 if zeroed else 0) + u8(size_index)


SEEDS = {
    # Windows made, moved, shown, parented and destroyed.
    "windows": reactions() + create(PLAIN, WS_POPUP, 10, 20, 100, 80) +
    create(PLAIN, WS_CHILD | WS_VISIBLE, 5, 5, 30, 20, window(0)) +
    set_window_pos(window(0), 40, 50, 120, 90, SWP_NOZORDER) + show(window(0), 5) +
    set_parent(window(1), NULL) + query(window(1)) + pump() + destroy(window(0)) + query(window(0)),
    # A procedure that makes and destroys windows from inside its messages.
    "reentrant": reactions(create=(2, False, "default"), destroy=(1, False, "default"),
                           poschanged=(1, False, "default")) +
    create(PLAIN, WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100) +
    create(PLAIN, WS_CHILD, 0, 0, 10, 10, window(0)) + destroy(window(0)) +
    set_window_pos(window(1), 1, 1, 5, 5, 0) + pump(),
    # Drawing: window, class and own DCs, memory DCs and bitmaps.
    "drawing": reactions() + create(OWN_DC, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64) +
    create(CLASS_DC, WS_POPUP, 0, 0, 32, 32) + get_dc(window(0)) + get_dc(window(1)) +
    compatible_dc(dc(0)) + make_bitmap(dc(0), 16, 16) + select(dc(2), bitmap(0)) +
    blit(dc(0), -3, -3, 40, 40, dc(2), 0, 0, 0) + blit(dc(1), 0, 0, 8, 8, NULL, 0, 0, 8) +
    release_dc(window(0), dc(0)) + paint(window(0)) + delete_dc(dc(2)) + destroy(window(1)),
    # The keyboard menu and the user's keys and close request.
    "keys": reactions(keys=(0, False, "default"), command=(0, False, "zero")) +
    create(PLAIN, WS_OVERLAPPED | WS_SYSMENU, 0, 0, 200, 100) + key(window(0), VK_MENU, True, True) +
    key(window(0), VK_MENU, False, True) + key(window(0), VK_F10, True) +
    key(window(0), VK_F10, False) + pump() + u8(26) + window(0) + u8(0) + u8(0) + u8(2) + pump(),
    # The frame rule's parts: scroll bars and a static edge.
    "frames": reactions() +
    create(PLAIN, WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, 0, 18, 18,
           ex=WS_EX_STATICEDGE) + set_style(window(0), WS_POPUP | WS_VSCROLL) +
    set_window_pos(window(0), 0, 0, 17, 17, SWP_NOMOVE | SWP_NOZORDER | 0x20) + query(window(0)),
    # The faults fuzzing found. A procedure answering WM_GETMINMAXINFO with
    # negative tracking sizes gave its window right < left.
    "negative_tracking_sizes": reactions(minmax=(0, True, "zero")) +
    create(PLAIN, WS_OVERLAPPED, 10, 10, 300, 300) + num(-500) + num(-500) + num(-100) +
    num(-100) + set_window_pos(window(0), 0, 0, 301, 301, SWP_NOMOVE | SWP_NOZORDER) + num(-500) +
    num(-500) + num(-100) + num(-100),
    # One answering WM_WINDOWPOSCHANGING with a negative size did the same.
    "negative_windowpos": reactions(poschanging=(0, True, "zero")) +
    create(PLAIN, WS_POPUP, 0, 0, 100, 100) +
    set_window_pos(window(0), 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE) + num(0) + num(0) +
    num(-50) + num(-60) + u16(0) + u8(0),
    # One answering WM_NCCALCSIZE with a rectangle upside down gave its
    # window a client area of negative size.
    "upside_down_client": reactions(nccalcsize=(0, True, "zero")) +
    create(PLAIN, WS_POPUP, 0, 0, 100, 100) + num(50) + num(60) + num(10) + num(20),
    # LocalAlloc of a size near SIZE_MAX went straight to the allocator
    # (which ends a sanitized process).
    "local_alloc_near_size_max": reactions() + local_alloc(4) + local_alloc(5, True) +
    local_alloc(6) + local_alloc(1),
}


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "corpus", "win32_calls")
    os.makedirs(directory, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
