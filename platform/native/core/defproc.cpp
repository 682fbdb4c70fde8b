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

WPARAM SizeKindOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr || window->shown == Window::Shown::kNormal)
        return SIZE_RESTORED;
    return window->shown == Window::Shown::kMinimized ? SIZE_MINIMIZED : SIZE_MAXIMIZED;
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
    // A minimised window's client area counts as empty.
    const WPARAM kind = SizeKindOf(hwnd);
    if ((pos->flags & kNoClientSize) == 0)
        SendMessageA(
            hwnd, WM_SIZE, kind,
            kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(RectWidth(client), RectHeight(client)));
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

// The default paint validates: BeginPaint (erasing when asked) and EndPaint.
LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    if (BeginPaint(hwnd, &paint) != nullptr)
        EndPaint(hwnd, &paint);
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

// Erasing is the class brush's work: it paints what the DC may draw on
// (BeginPaint's DC: the update rectangle). Without a brush nothing is
// erased, and the window must erase for itself.
LRESULT OnEraseBackground(HWND hwnd, WPARAM wparam) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr || window->window_class == nullptr ||
        window->window_class->background == nullptr)
        return 0;
    uint32_t color = 0;
    auto* dc = static_cast<Dc*>(GetState().handles.Find(wparam, Kind::kDc));
    if (dc != nullptr && BrushColorLocked(window->window_class->background, &color)) {
        const RECT all = {0, 0, std::max(0, RectWidth(window->client_rect)),
                          std::max(0, RectHeight(window->client_rect))};
        FillDcLocked(*dc, dc->clipped ? dc->clip : all, color);
    }
    return 1;
}

HWND ParentOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Window* window = PeekWindowLocked(hwnd);
    return window != nullptr && (window->style & WS_CHILD) != 0 ? window->parent : nullptr;
}

// The parent decides first; a TRUE from it ends the matter. Then the
// class cursor in the client area, the arrow elsewhere.
LRESULT OnSetCursor(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    if (HWND parent = ParentOf(hwnd))
        if (SendMessageA(parent, WM_SETCURSOR, wparam, lparam) != FALSE)
            return TRUE;
    const auto hit = static_cast<SHORT>(LOWORD(lparam));
    // Only the window the cursor is over sets its own cursor; a parent
    // asked on a child's behalf leaves it to the child.
    if (reinterpret_cast<HWND>(wparam) != hwnd)
        return FALSE;
    if (hit == HTCLIENT) {
        HCURSOR cursor = nullptr;
        {
            std::lock_guard<std::mutex> lock(GetState().mutex);
            const Window* window = PeekWindowLocked(hwnd);
            if (window != nullptr && window->window_class != nullptr)
                cursor = window->window_class->cursor;
        }
        if (cursor == nullptr)
            return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    if (hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT)
        return FALSE;
    LPCSTR shape = IDC_ARROW;
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            shape = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = IDC_SIZENESW;
            break;
        default:
            break;
    }
    SetCursor(LoadCursorA(nullptr, shape));
    return TRUE;
}

// A child's parent decides first whether a click activates.
LRESULT OnMouseActivate(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    if (HWND parent = ParentOf(hwnd))
        if (const LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wparam, lparam))
            return answer;
    return MA_ACTIVATE;
}

// The wheel goes up to the parent when the window does not take it.
LRESULT OnMouseWheel(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (HWND parent = ParentOf(hwnd))
        return SendMessageA(parent, message, wparam, lparam);
    return 0;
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
            return OnEraseBackground(hWnd, wParam);
        case WM_SETCURSOR:
            return OnSetCursor(hWnd, wParam, lParam);
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return OnMouseWheel(hWnd, Msg, wParam, lParam);
        case WM_NCACTIVATE:
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_NCHITTEST:
            return OnNcHitTest(hWnd, lParam);
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(hWnd, wParam, lParam);
        default:
            return 0;
    }
}
