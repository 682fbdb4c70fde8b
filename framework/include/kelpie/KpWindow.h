// The window wrapper: one Win32 window handle and the operations on it.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <cstdint>

#include <kelpie/win32.h>

// Position and size of a window or of its client area.
struct _KpRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// _KpWindow owns at most one window, `hWnd`, and destroys it in its
// destructor. Every operation is virtual; the composite ones (SetSize,
// SetWindowRect, Center, Destroy) go through the virtual forms of what they
// use, so a derived class that replaces those changes them too. The
// forwarders return the Win32 result unchanged and report nothing.
//
// A wrapper is never copied: two copies would destroy the same window.
class _KpWindow {
public:
    _KpWindow() = default;
    _KpWindow(const _KpWindow&) = delete;
    _KpWindow& operator=(const _KpWindow&) = delete;

    // Destroys the window, if it still exists (see Destroy).
    virtual ~_KpWindow();

    // New outer size; position and Z order kept.
    virtual BOOL SetSize(int cx, int cy);
    // Cuts the window's link to its object, destroys the window and clears
    // hWnd in every case. 0 when there was no live window.
    virtual BOOL Destroy();
    virtual BOOL IsWindow();
    virtual BOOL ShowWindow(int cmdShow);
    // Reads `rect` as position and size.
    virtual BOOL SetWindowPos(const _KpRect& rect, UINT flags);
    virtual BOOL SetWindowPos(int x, int y, int cx, int cy, UINT flags);
    virtual BOOL GetWindowRect(RECT* rect);
    // Places the window by its outer edges; Z order kept.
    virtual BOOL SetWindowRect(int left, int top, int right, int bottom);
    // (0, 0, client width, client height); all zero when there is no window.
    virtual _KpRect GetClientRect();
    virtual BOOL GetClientRect(RECT* rect);
    virtual LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // A null parent makes the desktop the parent. Returns the previous one.
    virtual HWND SetParent(_KpWindow* parent);
    virtual BOOL SetWindowText(const char* text);
    virtual int GetWindowText(char* buffer, int maxCount);
    virtual HDC GetDC();
    virtual int ReleaseDC(HDC dc);
    virtual HWND SetCapture();
    virtual BOOL ReleaseCapture();
    virtual BOOL UpdateWindow();
    virtual LONG GetStyle();
    virtual LONG GetExStyle();
    // The 32-bit window values. The object link is pointer-sized and is read
    // and written by the framework itself, not through these.
    virtual LONG GetWindowLong(int index);
    virtual LONG SetWindowLong(int index, LONG value);

    // Centres the window on the full-screen client area of the primary
    // display, size unchanged; a window larger than that area gets negative
    // coordinates.
    BOOL Center();

    HWND hWnd = nullptr;
};
