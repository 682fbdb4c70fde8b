// Holders of GDI handles: a device context and a bitmap.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <cstdint>

#include <kelpie/win32.h>

// Holds one device context and gives nothing back when destroyed: a window's
// context outlives its holder. Delete is for memory contexts only.
class _KpDC {
public:
    // Holds nothing; the owner may put a context it made into `handle`.
    _KpDC() = default;
    // Holds `window`'s device context (GetDC, not tested).
    explicit _KpDC(HWND window);
    _KpDC(const _KpDC&) = delete;
    _KpDC& operator=(const _KpDC&) = delete;
    virtual ~_KpDC() = default;

    // Deletes the held memory context, if any; the holder is empty after.
    void Delete();

    HDC handle = nullptr;
};

// Owns one device-dependent bitmap, deleted when replaced or destroyed.
class _KpBitmap {
public:
    _KpBitmap() = default;
    _KpBitmap(const _KpBitmap&) = delete;
    _KpBitmap& operator=(const _KpBitmap&) = delete;
    virtual ~_KpBitmap();

    // Makes a bitmap compatible with `dc`. On failure returns 0, reports
    // nothing and keeps the bitmap held before; on success deletes that one
    // (after the new one exists) and returns 1.
    int Create(HDC dc, int32_t width, int32_t height);
    void Delete();

    // The held bitmap's size, asked of GDI each time. A failed query shows
    // the error box and answers 0.
    int32_t GetWidth();
    int32_t GetHeight();

    // Copies the whole bitmap to (x, y) of `target` through a memory context
    // that lives for this call only. 1 when the copy succeeded, else 0.
    int Draw(HDC target, int32_t x, int32_t y);

    HBITMAP handle = nullptr;
};
