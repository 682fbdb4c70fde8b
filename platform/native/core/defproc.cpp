// The default window procedure: Windows' default results and actions for
// the messages a window does not handle itself.
#include <algorithm>
#include <cstring>

#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kRepeat = LPARAM{1} << 30;  // the key was down before

LRESULT OnNcCreate(HWND hwnd, LPARAM lparam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window != nullptr && create != nullptr && create->lpszName != nullptr &&
        !IS_INTRESOURCE(create->lpszName))
        return StoreTextLocked(*window, create->lpszName) ? TRUE : FALSE;
    return TRUE;
}

LRESULT OnNcCalcSize(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr || lparam == 0)
        return 0;
    RECT* rect = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                        : reinterpret_cast<RECT*>(lparam);
    *rect = ClientFromWindowRect(window->style, window->ex_style, *rect);
    return 0;
}

// Top-level and thick-frame windows keep within their tracking sizes, which
// the window may change through WM_GETMINMAXINFO.
LRESULT OnWindowPosChanging(HWND hwnd, LPARAM lparam) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
    if (pos == nullptr || (pos->flags & SWP_NOSIZE) != 0)
        return 0;
    MINMAXINFO info = {};
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Window* window = PeekWindowLocked(hwnd);
        if (window == nullptr)
            return 0;
        const bool tracked =
            (window->style & (WS_POPUP | WS_CHILD)) == 0 || (window->style & WS_THICKFRAME) != 0;
        if (!tracked)
            return 0;
        info = DefaultMinMaxLocked(*window);
    }
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    pos->cx = std::min<int>(pos->cx, info.ptMaxTrackSize.x);
    pos->cy = std::min<int>(pos->cy, info.ptMaxTrackSize.y);
    pos->cx = std::max<int>(pos->cx, info.ptMinTrackSize.x);
    pos->cy = std::max<int>(pos->cy, info.ptMinTrackSize.y);
    return 0;
}

LRESULT OnWindowPosChanged(HWND hwnd, LPARAM lparam) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
    if (pos == nullptr)
        return 0;
    RECT client = {};
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Window* window = PeekWindowLocked(hwnd);
        if (window == nullptr)
            return 0;
        client = window->client_rect;
    }
    if ((pos->flags & kNoClientMove) == 0)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    if ((pos->flags & kNoClientSize) == 0)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(RectWidth(client), RectHeight(client)));
    return 0;
}

LRESULT OnSetText(HWND hwnd, LPARAM lparam) {
    const auto* text = reinterpret_cast<const char*>(lparam);
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        return FALSE;
    if (!StoreTextLocked(*window, text != nullptr ? text : ""))
        return FALSE;
    SyncDisplayLocked(*window);
    return TRUE;
}

LRESULT OnGetText(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    auto* buffer = reinterpret_cast<char*>(lparam);
    if (buffer == nullptr || wparam == 0)
        return 0;
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        return 0;
    const size_t count = std::min(window->text.size(), static_cast<size_t>(wparam - 1));
    std::memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

LRESULT OnGetTextLength(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    return window == nullptr ? 0 : static_cast<LRESULT>(window->text.size());
}

LRESULT OnPaint(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (Window* window = PeekWindowLocked(hwnd))
        window->needs_paint = false;
    return 0;
}

bool ClassForbidsClose(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    return window == nullptr || window->window_class == nullptr ||
           (window->window_class->style & CS_NOCLOSE) != 0;
}

// The keyboard menu, as the WM_KEYUP and WM_SYSKEYUP remarks document:
// releasing F10, or Alt pressed alone, sends the top-level window
// WM_SYSCOMMAND / SC_KEYMENU. F10 without Alt, or Alt with its context bit,
// arms its key; any other key disarms it (Alt's own repeats do not); a
// release sends the command when its key is the armed one, and disarms.
void OnKeyPressForMenu(UINT message, WPARAM key, LPARAM lparam) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return;
    const bool alt = (lparam & kAltDown) != 0;
    if (key == VK_MENU && message == WM_SYSKEYDOWN && alt) {
        if ((lparam & kRepeat) == 0)
            queue->menu_key = VK_MENU;
    } else if (key == VK_F10 && !alt) {
        queue->menu_key = VK_F10;
    } else {
        queue->menu_key = 0;
    }
}

void OnKeyReleaseForMenu(HWND hwnd, WPARAM key) {
    HWND top = nullptr;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Queue* queue = ExistingOwnQueueLocked();
        if (queue == nullptr)
            return;
        const bool armed = queue->menu_key != 0 && queue->menu_key == key;
        queue->menu_key = 0;
        if (!armed || PeekWindowLocked(hwnd) == nullptr)
            return;
        top = TopLevelOf(hwnd);
    }
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
}

// Alt+F4 asks the top-level window to close, through the same system
// command the caption's close button gives.
LRESULT OnSysKeyDown(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    OnKeyPressForMenu(WM_SYSKEYDOWN, wparam, lparam);
    if (wparam != VK_F4 || (lparam & kAltDown) == 0)
        return 0;
    HWND top = nullptr;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        top = TopLevelOf(hwnd);
    }
    if (!ClassForbidsClose(top))
        PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wparam) {
    if ((wparam & 0xFFF0) == SC_CLOSE)
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
    // Moving, sizing and the window menu need a user at the screen, and
    // there are no menus (SC_KEYMENU): there is nothing to do for them here.
    return 0;
}

// Erasing is the class brush's work: without one nothing is erased, and
// the window must erase for itself. (The brush's colour is not painted:
// new client pixels are black.)
LRESULT OnEraseBackground(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    return window != nullptr && window->window_class != nullptr &&
                   window->window_class->background != nullptr
               ? 1
               : 0;
}

// A rectangle on the screen, in 64 bits: a window's place plus its parent's
// origin may pass the range of an int.
struct ScreenRect {
    int64_t left, top, right, bottom;
    bool Holds(int64_t x, int64_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

ScreenRect OnScreen(const RECT& rect, POINT origin) {
    return {int64_t{rect.left} + origin.x, int64_t{rect.top} + origin.y,
            int64_t{rect.right} + origin.x, int64_t{rect.bottom} + origin.y};
}

// Which part of the window a screen point is over: outside, the client
// area, the caption, a sizing edge of a thick frame, or another border.
LRESULT OnNcHitTest(HWND hwnd, LPARAM lparam) {
    const int64_t x = static_cast<SHORT>(LOWORD(lparam));
    const int64_t y = static_cast<SHORT>(HIWORD(lparam));
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        return HTNOWHERE;
    POINT origin = {0, 0};
    if (Window* parent = PeekWindowLocked(window->parent))
        origin = ClientOriginOnScreenLocked(*parent);
    const ScreenRect outer = OnScreen(window->window_rect, origin);
    const ScreenRect client = OnScreen(window->client_rect, origin);
    if (!outer.Holds(x, y))
        return HTNOWHERE;
    if (client.Holds(x, y))
        return HTCLIENT;
    if ((window->style & WS_CAPTION) == WS_CAPTION && y < client.top && x >= client.left &&
        x < client.right && y >= client.top - MetricLocked(SM_CYCAPTION))
        return HTCAPTION;
    if ((window->style & WS_THICKFRAME) == 0)
        return HTBORDER;
    const bool left = x < client.left;
    const bool right = x >= client.right;
    if (y < client.top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (y >= client.bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

// An activated window takes the keyboard focus.
LRESULT OnActivate(HWND hwnd, WPARAM wparam) {
    if (LOWORD(wparam) == WA_INACTIVE)
        return 0;
    std::unique_lock<std::mutex> lock(GetState().mutex);
    if (PeekWindowLocked(hwnd) != nullptr)
        SetFocusLocked(lock, hwnd);
    return 0;
}

}  // namespace
}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE:
            return OnNcCreate(hWnd, lParam);
        case WM_NCCALCSIZE:
            return OnNcCalcSize(hWnd, wParam, lParam);
        case WM_WINDOWPOSCHANGING:
            return OnWindowPosChanging(hWnd, lParam);
        case WM_WINDOWPOSCHANGED:
            return OnWindowPosChanged(hWnd, lParam);
        case WM_SETTEXT:
            return OnSetText(hWnd, lParam);
        case WM_GETTEXT:
            return OnGetText(hWnd, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return OnGetTextLength(hWnd);
        case WM_PAINT:
            return OnPaint(hWnd);
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            return OnSysCommand(hWnd, wParam);
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(hWnd, wParam, lParam);
        case WM_KEYDOWN:
            OnKeyPressForMenu(Msg, wParam, lParam);
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            OnKeyReleaseForMenu(hWnd, wParam);
            return 0;
        case WM_ACTIVATE:
            return OnActivate(hWnd, wParam);
        case WM_ERASEBKGND:
            return OnEraseBackground(hWnd);
        case WM_NCACTIVATE:
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_NCHITTEST:
            return OnNcHitTest(hWnd, lParam);
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        default:
            return 0;
    }
}
