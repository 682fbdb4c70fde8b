// System metrics, the non-client frame, and the calls that place, size,
// show and hide windows.
//
// The frame rule (LayoutNonClient), from the outside in, as on Windows: a
// thick frame (WS_THICKFRAME) is SM_CXFRAME x SM_CYFRAME on each side;
// otherwise a dialog frame (WS_DLGFRAME, part of WS_CAPTION, or
// WS_EX_DLGMODALFRAME) is SM_CXDLGFRAME x SM_CYDLGFRAME; otherwise WS_BORDER
// is one pixel. WS_EX_STATICEDGE is a one-pixel edge: outside a plain
// border or none, and in place of the raised edge (SM_CXEDGE) a thick or
// dialog frame begins with, unless WS_EX_DLGMODALFRAME asks for that edge.
// A caption (all of WS_CAPTION) adds SM_CYCAPTION at the top,
// WS_EX_CLIENTEDGE adds SM_CXEDGE x SM_CYEDGE inside, and the scroll bars
// (WS_VSCROLL, WS_HSCROLL) take SM_CXVSCROLL from the right and SM_CYHSCROLL
// from the bottom of what is left, when it has room for them. Top-level
// windows that are neither WS_POPUP nor WS_CHILD always get
// WS_CAPTION | WS_CLIPSIBLINGS when created, so a WS_SYSMENU window has a
// caption and a dialog frame.
#include <algorithm>

#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// SetWindowPos keeps places within 16-bit coordinates and sizes within
// 0 .. 32767, as Windows does, before WM_WINDOWPOSCHANGING sees them.
constexpr int kMinPosition = -32768;
constexpr int kMaxPosition = 32767;

struct Frame {
    int x = 0;
    int y = 0;
};

// The frame on each side, static edge included (not the client edge).
Frame FrameOf(DWORD style, DWORD ex_style) {
    const bool thick = (style & WS_THICKFRAME) != 0;
    const bool dialog = (style & WS_DLGFRAME) != 0;
    const bool modal = (ex_style & WS_EX_DLGMODALFRAME) != 0;
    Frame frame;
    if (thick) {
        frame = {MetricLocked(SM_CXFRAME), MetricLocked(SM_CYFRAME)};
    } else if (dialog || modal) {
        frame = {MetricLocked(SM_CXDLGFRAME), MetricLocked(SM_CYDLGFRAME)};
    } else if ((style & WS_BORDER) != 0) {
        frame = {MetricLocked(SM_CXBORDER), MetricLocked(SM_CYBORDER)};
    }
    if ((ex_style & WS_EX_STATICEDGE) != 0 && !modal) {
        if (thick || dialog) {
            frame.x = std::max(0, SubtractSaturated(frame.x, MetricLocked(SM_CXEDGE)));
            frame.y = std::max(0, SubtractSaturated(frame.y, MetricLocked(SM_CYEDGE)));
        }
        frame.x = AddSaturated(frame.x, MetricLocked(SM_CXBORDER));
        frame.y = AddSaturated(frame.y, MetricLocked(SM_CYBORDER));
    }
    return frame;
}

// `rect` made smaller by `dx` on the left and right and `dy` at the top
// and bottom, never past empty.
RECT Inset(const RECT& rect, int dx, int dy) {
    RECT inner = {AddSaturated(rect.left, dx), AddSaturated(rect.top, dy),
                  SubtractSaturated(rect.right, dx), SubtractSaturated(rect.bottom, dy)};
    inner.right = std::max(inner.right, inner.left);
    inner.bottom = std::max(inner.bottom, inner.top);
    return inner;
}

void ScreenSizeLocked(int* width, int* height) {
    *width = kDefaultScreenWidth;
    *height = kDefaultScreenHeight;
    DisplayScreenSizeLocked(width, height);
}

int ComputedMetricLocked(int index) {
    int screen_width = 0;
    int screen_height = 0;
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
            ScreenSizeLocked(&screen_width, &screen_height);
            return screen_width;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            ScreenSizeLocked(&screen_width, &screen_height);
            return screen_height;
        // There is no task bar: the work area is the screen, and a
        // full-screen window's client area is the screen less a caption.
        case SM_CXFULLSCREEN:
            return MetricLocked(SM_CXSCREEN);
        case SM_CYFULLSCREEN:
            return SubtractSaturated(MetricLocked(SM_CYSCREEN), MetricLocked(SM_CYCAPTION));
        case SM_CXMAXIMIZED:
        case SM_CXMAXTRACK:
            return ClampToInt(int64_t{MetricLocked(SM_CXSCREEN)} +
                              2 * int64_t{MetricLocked(SM_CXFRAME)});
        case SM_CYMAXIMIZED:
        case SM_CYMAXTRACK:
            return ClampToInt(int64_t{MetricLocked(SM_CYSCREEN)} +
                              2 * int64_t{MetricLocked(SM_CYFRAME)});
        case SM_CYCAPTION:
        case SM_CYSMCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 17;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return 20;
        case SM_CXSIZE:
            return 36;
        case SM_CYSIZE:
            return 22;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 136;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 39;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_MOUSEPRESENT:
        case SM_CMONITORS:
            return 1;
        default:
            return 0;  // unknown metrics are 0, as on Windows
    }
}

bool SameSize(const RECT& a, const RECT& b) {
    return RectWidth(a) == RectWidth(b) && RectHeight(a) == RectHeight(b);
}

// The rectangle a WINDOWPOS asks for; a procedure may have put any values in it.
RECT RectOf(const WINDOWPOS& pos) {
    return {pos.x, pos.y, AddSaturated(pos.x, pos.cx), AddSaturated(pos.y, pos.cy)};
}

// There is no z-order, yet a window to place another after must exist,
// unless SWP_NOZORDER says it is not read: HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST or a live window (else 1400, as Wine answers).
// A resized window needs repainting where it grew, or all over when its
// class redraws on a change of width (CS_HREDRAW) or height (CS_VREDRAW).
void InvalidateResizedLocked(Window& window, const RECT& old_client, const RECT& new_client) {
    const int old_width = RectWidth(old_client), old_height = RectHeight(old_client);
    const int new_width = RectWidth(new_client), new_height = RectHeight(new_client);
    const UINT class_style = window.window_class != nullptr ? window.window_class->style : 0;
    if (((class_style & CS_HREDRAW) != 0 && old_width != new_width) ||
        ((class_style & CS_VREDRAW) != 0 && old_height != new_height)) {
        InvalidateRectLocked(window, nullptr, true);
        return;
    }
    if (new_width > old_width) {
        const RECT strip = {old_width, 0, new_width, new_height};
        InvalidateRectLocked(window, &strip, true);
    }
    if (new_height > old_height) {
        const RECT strip = {0, old_height, new_width, new_height};
        InvalidateRectLocked(window, &strip, true);
    }
}

// Where a window goes when it is maximised: the tracking of WM_GETMINMAXINFO.
RECT MaximizedRectLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Window* window = PeekWindowLocked(hwnd);
    MINMAXINFO info = DefaultMinMaxLocked(*window);
    SendLocked(lock, hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return {info.ptMaxPosition.x, info.ptMaxPosition.y,
            AddSaturated(info.ptMaxPosition.x, std::max<int>(0, info.ptMaxSize.x)),
            AddSaturated(info.ptMaxPosition.y, std::max<int>(0, info.ptMaxSize.y))};
}

Window::Shown ShownStateOf(int command, Window::Shown current) {
    switch (command) {
        case SW_SHOWMAXIMIZED:
            return Window::Shown::kMaximized;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            return Window::Shown::kMinimized;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            return Window::Shown::kNormal;
        default:
            return current;  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWDEFAULT, SW_HIDE
    }
}

bool InsertAfterValidLocked(HWND after, UINT flags) {
    if ((flags & SWP_NOZORDER) != 0 || after == HWND_TOP || after == HWND_BOTTOM ||
        after == HWND_TOPMOST || after == HWND_NOTOPMOST)
        return true;
    return FindWindowLocked(after) != nullptr;
}

}  // namespace

int MetricLocked(int index) {
    int forced = 0;
    if (ForcedMetricLocked(index, &forced))
        return forced;
    return ComputedMetricLocked(index);
}

NonClientLayout LayoutNonClient(DWORD style, DWORD ex_style, const RECT& window_rect) {
    NonClientLayout layout;
    const Frame frame = FrameOf(style, ex_style);
    layout.inside_frame = Inset(window_rect, frame.x, frame.y);
    RECT rest = layout.inside_frame;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        layout.caption = rest;
        rest.top = std::min(AddSaturated(rest.top, MetricLocked(SM_CYCAPTION)), rest.bottom);
        layout.caption.bottom = rest.top;
    }
    if ((ex_style & WS_EX_CLIENTEDGE) != 0)
        rest = Inset(rest, MetricLocked(SM_CXEDGE), MetricLocked(SM_CYEDGE));
    layout.inner = rest;
    // A vertical bar needs the whole of its width, a horizontal one more than
    // its height (the same answer as Wine's).
    const int bar_width = MetricLocked(SM_CXVSCROLL);
    const int bar_height = MetricLocked(SM_CYHSCROLL);
    layout.vscroll = (style & WS_VSCROLL) != 0 && RectWidth(rest) >= bar_width;
    layout.hscroll = (style & WS_HSCROLL) != 0 && RectHeight(rest) > bar_height;
    if (layout.vscroll)
        rest.right = std::max(rest.left, SubtractSaturated(rest.right, bar_width));
    if (layout.hscroll)
        rest.bottom = std::max(rest.top, SubtractSaturated(rest.bottom, bar_height));
    layout.client = rest;
    return layout;
}

RECT ClientFromWindowRect(DWORD style, DWORD ex_style, const RECT& window_rect) {
    return LayoutNonClient(style, ex_style, window_rect).client;
}

MINMAXINFO DefaultMinMaxLocked(const Window& window) {
    // A maximised window's frame and client edge lie just off the screen.
    constexpr int kProbe = 1 << 20;
    const NonClientLayout layout =
        LayoutNonClient(window.style, window.ex_style, RECT{0, 0, kProbe, kProbe});
    const Frame frame = {layout.inner.left, kProbe - layout.inner.bottom};
    MINMAXINFO info = {};
    info.ptMaxSize = {ClampToInt(int64_t{MetricLocked(SM_CXSCREEN)} + 2 * int64_t{frame.x}),
                      ClampToInt(int64_t{MetricLocked(SM_CYSCREEN)} + 2 * int64_t{frame.y})};
    info.ptMaxPosition = {SubtractSaturated(0, frame.x), SubtractSaturated(0, frame.y)};
    info.ptMinTrackSize = {MetricLocked(SM_CXMINTRACK), MetricLocked(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {MetricLocked(SM_CXMAXTRACK), MetricLocked(SM_CYMAXTRACK)};
    return info;
}

bool IsTopLevel(const Window& window) {
    return window.parent == nullptr;
}

HWND TopLevelOf(HWND hwnd) {
    Window* window = PeekWindowLocked(hwnd);
    while (window != nullptr && window->parent != nullptr) {
        hwnd = window->parent;
        window = PeekWindowLocked(hwnd);
    }
    return hwnd;
}

bool IsSelfOrDescendantLocked(HWND ancestor, HWND hwnd) {
    for (Window* window = PeekWindowLocked(hwnd); window != nullptr;
         window = PeekWindowLocked(window->parent))
        if (window->handle == ancestor)
            return true;
    return false;
}

POINT ClientOriginOnScreenLocked(const Window& window) {
    POINT origin = {window.client_rect.left, window.client_rect.top};
    for (Window* parent = PeekWindowLocked(window.parent); parent != nullptr;
         parent = PeekWindowLocked(parent->parent)) {
        origin.x = AddSaturated(origin.x, parent->client_rect.left);
        origin.y = AddSaturated(origin.y, parent->client_rect.top);
    }
    return origin;
}

// Keeps a window's WS_EX_TOPMOST as the window it is placed after says:
// HWND_TOPMOST sets it, HWND_NOTOPMOST and HWND_BOTTOM clear it, anything
// else leaves it. Only SetWindowPos changes it. True when it changed.
bool PlaceInZOrderLocked(Window& window, HWND after, UINT flags) {
    if ((flags & SWP_NOZORDER) != 0)
        return false;
    const DWORD old = window.ex_style;
    if (after == HWND_TOPMOST)
        window.ex_style |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST || after == HWND_BOTTOM)
        window.ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    return window.ex_style != old;
}

// What a SetWindowPos does to the window's place, size and visibility (its
// frame, z-order and parent are told apart beside it).
struct PositionChange {
    bool moved = false;
    bool resized = false;
    bool shown = false;
    bool hidden = false;
    bool any() const { return moved || resized || shown || hidden; }
};

BOOL SetWindowPosLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, HWND after, int x, int y,
                        int cx, int cy, UINT flags) {
    Window* window = FindWindowLocked(hwnd);
    if (window == nullptr)
        return FALSE;
    const bool reparented = (flags & kSwpParentChanged) != 0;
    flags &= ~kSwpParentChanged;
    const RECT old_window = window->window_rect;
    const RECT old_client = window->client_rect;
    WINDOWPOS pos = {hwnd,
                     after,
                     std::clamp(x, kMinPosition, kMaxPosition),
                     std::clamp(y, kMinPosition, kMaxPosition),
                     std::clamp(cx, 0, kMaxWindowSize),
                     std::clamp(cy, 0, kMaxWindowSize),
                     flags};
    if ((flags & SWP_NOMOVE) != 0) {
        pos.x = old_window.left;
        pos.y = old_window.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        pos.cx = RectWidth(old_window);
        pos.cy = RectHeight(old_window);
    }
    if ((flags & SWP_NOSENDCHANGING) == 0) {
        SendLocked(lock, hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return FALSE;
    }
    // What the procedure left in the WINDOWPOS is what happens, its flags
    // included; whatever it asks for, a size stays within 0 .. 32767.
    flags = pos.flags & ~(kSwpParentChanged | kNoClientSize | kNoClientMove);
    pos.flags = flags;
    if ((flags & SWP_NOMOVE) != 0) {
        pos.x = old_window.left;
        pos.y = old_window.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        pos.cx = RectWidth(old_window);
        pos.cy = RectHeight(old_window);
    }
    pos.cx = std::clamp(pos.cx, 0, kMaxWindowSize);
    pos.cy = std::clamp(pos.cy, 0, kMaxWindowSize);
    const RECT new_window = RectOf(pos);
    const bool visible = (window->style & WS_VISIBLE) != 0;
    PositionChange change;
    change.moved = new_window.left != old_window.left || new_window.top != old_window.top;
    change.resized = !SameSize(old_window, new_window);
    change.shown = (flags & SWP_SHOWWINDOW) != 0 && !visible;
    change.hidden = (flags & SWP_HIDEWINDOW) != 0 && visible;
    const bool restacked = PlaceInZOrderLocked(*window, pos.hwndInsertAfter, flags);
    const bool framed = (flags & SWP_FRAMECHANGED) != 0;

    // The client area moves with the window, worked out in 64 bits.
    const int64_t dx = int64_t{new_window.left} - old_window.left;
    const int64_t dy = int64_t{new_window.top} - old_window.top;
    RECT new_client = {ClampToInt(old_client.left + dx), ClampToInt(old_client.top + dy),
                       ClampToInt(old_client.right + dx), ClampToInt(old_client.bottom + dy)};
    window->window_rect = new_window;
    if (change.resized || framed) {
        NCCALCSIZE_PARAMS params = {{new_window, old_window, old_client}, &pos};
        SendLocked(lock, hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return FALSE;
        new_client = NotInverted(params.rgrc[0]);
    }
    window->client_rect = new_client;
    // A top-level window is activated unless the flags say otherwise; a
    // child hears WM_CHILDACTIVATE instead. Either happens even when
    // nothing else changes.
    if ((flags & SWP_NOACTIVATE) == 0) {
        if ((window->style & WS_CHILD) == 0)
            ActivateLocked(lock, hwnd);
        else
            SendLocked(lock, hwnd, WM_CHILDACTIVATE, 0, 0);
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return FALSE;
    }
    if (change.shown)
        window->style |= WS_VISIBLE;
    if (change.hidden)
        window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    ResizePixelsLocked(*window);
    if ((flags & SWP_NOREDRAW) == 0) {
        if (change.shown)
            InvalidateLocked(*window);
        else if (!SameSize(old_client, new_client))
            InvalidateResizedLocked(*window, old_client, new_client);
    }
    SyncDisplayLocked(*window);
    // A window coming onto the screen has its background erased at once.
    if (change.shown && (flags & SWP_NOREDRAW) == 0) {
        EraseNowLocked(lock, hwnd);
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return FALSE;
    }
    // Children on the display move with their parent; only top-level
    // windows are mirrored, so nothing more to tell the backend.
    // WM_WINDOWPOSCHANGED is for a window that did change; WM_SIZE tells a
    // new minimised, maximised or restored state even when the size stays.
    const bool kind_changed = window->size_kind_changed;
    window->size_kind_changed = false;
    if (!change.any() && !restacked && !framed && !reparented && !kind_changed)
        return TRUE;
    if (SameSize(old_client, new_client) && !kind_changed)
        pos.flags |= kNoClientSize;
    if (old_client.left == new_client.left && old_client.top == new_client.top && !reparented)
        pos.flags |= kNoClientMove;
    SendLocked(lock, hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL ShowWindowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, int command) {
    Window* window = FindWindowLocked(hwnd);
    if (window == nullptr)
        return FALSE;
    if (command < SW_HIDE || command > SW_MAX) {
        SetError(ERROR_INVALID_SHOWWIN_COMMAND);
        return FALSE;
    }
    const bool was_visible = (window->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    // Only top-level windows are minimised or maximised here.
    const Window::Shown state =
        IsTopLevel(*window) ? ShownStateOf(command, window->shown) : window->shown;
    const bool state_changes = state != window->shown;
    if (show == was_visible && !state_changes)
        return was_visible ? TRUE : FALSE;
    // Activation goes by the style: a WS_CHILD window, even one whose parent
    // is the desktop, is not activated.
    const bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                          command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE &&
                          command != SW_FORCEMINIMIZE && (window->style & WS_CHILD) == 0;
    RECT place = window->window_rect;
    if (state_changes) {
        if (window->shown == Window::Shown::kNormal)
            window->restore_rect = window->window_rect;
        if (state == Window::Shown::kMaximized) {
            place = MaximizedRectLocked(lock, hwnd);
            if ((window = FindWindowLocked(hwnd)) == nullptr)
                return was_visible ? TRUE : FALSE;
        } else if (state == Window::Shown::kNormal) {
            place = window->restore_rect;
        }
    }
    if (show != was_visible) {
        SendLocked(lock, hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return was_visible ? TRUE : FALSE;
        // Under a hidden parent nothing is on the screen to move: only the
        // style changes.
        if (Window* parent = PeekWindowLocked(window->parent);
            parent != nullptr && (parent->style & WS_VISIBLE) == 0) {
            window->style = show ? window->style | WS_VISIBLE : window->style & ~WS_VISIBLE;
            return was_visible ? TRUE : FALSE;
        }
    }
    UINT flags = SWP_NOZORDER;
    if (show != was_visible)
        flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (!activate)
        flags |= SWP_NOACTIVATE;
    if (state_changes) {
        window->shown = state;
        window->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        if (state == Window::Shown::kMinimized)
            window->style |= WS_MINIMIZE;
        if (state == Window::Shown::kMaximized)
            window->style |= WS_MAXIMIZE;
        // WM_SIZE tells the new state even when the size stays.
        window->size_kind_changed = true;
        flags |= SWP_FRAMECHANGED;
        if (window->on_display && !window->from_display)
            DisplayLocked().set_state(HandleValue(hwnd), state == Window::Shown::kMinimized
                                                             ? DisplayEvent::Kind::kMinimized
                                                         : state == Window::Shown::kMaximized
                                                             ? DisplayEvent::Kind::kMaximized
                                                             : DisplayEvent::Kind::kRestored);
    } else {
        flags |= SWP_NOSIZE | SWP_NOMOVE;
    }
    SetWindowPosLocked(lock, hwnd, nullptr, place.left, place.top, RectWidth(place),
                       RectHeight(place), flags);
    if (!show || (state_changes && state == Window::Shown::kMinimized))
        DeactivateLocked(lock, hwnd);
    else if ((window = PeekWindowLocked(hwnd)) != nullptr && window->needs_size)
        SendSizeAndMoveLocked(lock, hwnd);
    return was_visible ? TRUE : FALSE;
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

int WINAPI GetSystemMetrics(int nIndex) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return MetricLocked(nIndex);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    if (TakeFault(Call::kSetWindowPos))
        return FALSE;
    BOOL done = FALSE;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        if (FindWindowLocked(hWnd) == nullptr || !InsertAfterValidLocked(hWndInsertAfter, uFlags))
            return FALSE;
        done = SetWindowPosLocked(lock, hWnd, hWndInsertAfter, X, Y, cx, cy,
                                  uFlags & ~kSwpParentChanged);
    }
    Notify(Call::kSetWindowPos);
    return done;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (TakeFault(Call::kShowWindow))
        return FALSE;
    BOOL was_visible = FALSE;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        was_visible = ShowWindowLocked(lock, hWnd, nCmdShow);
    }
    Notify(Call::kShowWindow);
    return was_visible;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    if (lpRect == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    RECT rect = window->window_rect;
    if (Window* parent = PeekWindowLocked(window->parent)) {
        const POINT origin = ClientOriginOnScreenLocked(*parent);
        rect = OffsetSaturated(rect, origin.x, origin.y);
    }
    *lpRect = rect;
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (lpRect == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    // The frame rule read backwards: the frame a window of these styles has
    // around its client area (scroll bars are the client area's own).
    constexpr int kProbe = 1 << 20;
    const DWORD style = dwStyle & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
    const RECT outer = {0, 0, kProbe, kProbe};
    const RECT client = ClientFromWindowRect(style, dwExStyle, outer);
    int top = client.top;
    if (bMenu)
        top = AddSaturated(top, MetricLocked(SM_CYMENU));
    lpRect->left = SubtractSaturated(lpRect->left, client.left);
    lpRect->top = SubtractSaturated(lpRect->top, top);
    lpRect->right = AddSaturated(lpRect->right, kProbe - client.right);
    lpRect->bottom = AddSaturated(lpRect->bottom, kProbe - client.bottom);
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI IsIconic(HWND hWnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Window* window = FindWindowLocked(hWnd);
    return window != nullptr && window->shown == Window::Shown::kMinimized ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Window* window = FindWindowLocked(hWnd);
    return window != nullptr && window->shown == Window::Shown::kMaximized ? TRUE : FALSE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    if (lpRect == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    *lpRect = {0, 0, RectWidth(window->client_rect), RectHeight(window->client_rect)};
    return TRUE;
}

}  // extern "C"
