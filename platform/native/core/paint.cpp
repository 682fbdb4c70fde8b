// Painting: the update region (InvalidateRect, ValidateRect,
// GetUpdateRect), BeginPaint and EndPaint, erasing, and UpdateWindow.
//
// The update region is kept as its bounding rectangle. BeginPaint takes it
// whole: the paint DC draws only inside it, the background is erased first
// with WM_ERASEBKGND when an invalidation asked for it, and the window is
// valid again. A window whose procedure neither calls BeginPaint nor passes
// WM_PAINT to DefWindowProcA stays invalid and gets WM_PAINT again, as on
// Windows.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT ClientBounds(const Window& window) {
    return {0, 0, std::max(0, RectWidth(window.client_rect)),
            std::max(0, RectHeight(window.client_rect))};
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Takes `rect` out of the window's update rectangle: whatever of it is left
// outside `rect`, as a rectangle (the part left may be larger than exact
// subtraction would leave, never smaller).
void ValidateRectLocked(Window& window, const RECT* rect) {
    if (!window.needs_paint)
        return;
    RECT& update = window.update;
    const RECT cut = rect == nullptr ? update : Intersection(*rect, update);
    if (Empty(cut))
        return;
    const bool full_width = cut.left <= update.left && cut.right >= update.right;
    const bool full_height = cut.top <= update.top && cut.bottom >= update.bottom;
    if (full_width && full_height) {
        update = {};
    } else if (full_width && cut.top <= update.top) {
        update.top = cut.bottom;
    } else if (full_width && cut.bottom >= update.bottom) {
        update.bottom = cut.top;
    } else if (full_height && cut.left <= update.left) {
        update.left = cut.right;
    } else if (full_height && cut.right >= update.right) {
        update.right = cut.left;
    }
    if (Empty(update)) {
        update = {};
        window.needs_paint = false;
        window.erase = false;
    }
}

// A window DC for painting, drawing only inside `clip`; 0 when none can be made.
uintptr_t PaintDcLocked(HWND hwnd, const RECT& clip) {
    std::unique_ptr<Dc> dc(new (std::nothrow) Dc);
    if (dc == nullptr)
        return 0;
    dc->type = Dc::Type::kWindow;
    dc->window = hwnd;
    dc->clipped = true;
    dc->clip = clip;
    uintptr_t handle = 0;
    try {
        handle = GetState().handles.Add(Kind::kDc, std::move(dc));
    } catch (const std::bad_alloc&) {
        handle = 0;
    }
    return handle;
}

// Sends WM_ERASEBKGND with a DC clipped to the update rectangle; whether
// the window erased (nonzero).
bool SendEraseLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, const RECT& area) {
    const uintptr_t dc = PaintDcLocked(hwnd, area);
    if (dc == 0)
        return false;
    const LRESULT erased = SendLocked(lock, hwnd, WM_ERASEBKGND, dc, 0);
    GetState().handles.Remove(dc);
    return erased != 0;
}

}  // namespace

void InvalidateLocked(Window& window) {
    InvalidateRectLocked(window, nullptr, true);
}

void InvalidateRectLocked(Window& window, const RECT* rect, bool erase) {
    const RECT bounds = ClientBounds(window);
    const RECT added = rect == nullptr ? bounds : Intersection(*rect, bounds);
    if (Empty(added))
        return;
    window.update = Union(window.needs_paint ? window.update : RECT{}, added);
    window.needs_paint = true;
    window.erase = window.erase || erase;
    if (Queue* queue = QueueOfLocked(window.thread))
        queue->wake.notify_all();
}

void EraseNowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr || !window->needs_paint || !window->erase ||
        (window->style & WS_VISIBLE) == 0)
        return;
    window->erase = false;
    const RECT area = window->update;
    if (!SendEraseLocked(lock, hwnd, area))
        if ((window = PeekWindowLocked(hwnd)) != nullptr && window->needs_paint)
            window->erase = true;  // not erased: BeginPaint says so in fErase
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hWnd == nullptr) {
        // Every window: the system's documented answer to a null window.
        for (Window* window : GetState().windows)
            InvalidateRectLocked(*window, nullptr, bErase != FALSE);
        return TRUE;
    }
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    InvalidateRectLocked(*window, lpRect, bErase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hWnd == nullptr) {
        for (Window* window : GetState().windows)
            ValidateRectLocked(*window, nullptr);
        return TRUE;
    }
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    ValidateRectLocked(*window, lpRect);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    const bool invalid = window->needs_paint;
    if (lpRect != nullptr)
        *lpRect = invalid ? window->update : RECT{0, 0, 0, 0};
    if (invalid && bErase)
        EraseNowLocked(lock, hWnd);
    return invalid ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return nullptr;
    if (lpPaint == nullptr) {
        SetError(ERROR_NOACCESS);
        return nullptr;
    }
    const bool erase = window->needs_paint && window->erase;
    const RECT area = window->needs_paint ? window->update : RECT{0, 0, 0, 0};
    window->needs_paint = false;
    window->erase = false;
    window->update = {};
    const uintptr_t dc = PaintDcLocked(hWnd, area);
    if (dc == 0) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool erased = false;
    if (erase) {
        const LRESULT answer = SendLocked(lock, hWnd, WM_ERASEBKGND, dc, 0);
        erased = answer != 0;
    }
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = AsHandle<HDC>(dc);
    lpPaint->fErase = erase && !erased ? TRUE : FALSE;
    lpPaint->rcPaint = area;
    return AsHandle<HDC>(dc);
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    (void)hWnd;
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (lpPaint != nullptr)
        if (Dc* dc =
                static_cast<Dc*>(GetState().handles.Find(HandleValue(lpPaint->hdc), Kind::kDc));
            dc != nullptr && dc->type == Dc::Type::kWindow && dc->clipped)
            GetState().handles.Remove(HandleValue(lpPaint->hdc));
    return TRUE;  // always, as documented
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    if (!window->needs_paint || (window->style & WS_VISIBLE) == 0)
        return TRUE;
    // At once, past the queue.
    SendLocked(lock, hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

}  // extern "C"
