// Windows: creation and destruction with their messages, window values,
// texts, parents, capture and activation.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/native/core/pending_exception.h"
#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// Windows' default quota of user objects per process.
constexpr size_t kWindowQuota = 10000;
// Where CW_USEDEFAULT places a top-level window.
constexpr int kDefaultPosition = 26;

bool IsOverlapped(DWORD style) {
    return (style & (WS_POPUP | WS_CHILD)) == 0;
}

bool GetsMinMaxInfo(DWORD style) {
    return IsOverlapped(style) || (style & WS_THICKFRAME) != 0;
}

struct Placement {
    int x, y, cx, cy;
};

// A size kept within the tracking sizes a procedure gave, the least
// winning; whatever they are, the result stays within 0 .. 32767.
int TrackedSize(int size, LONG min_track, LONG max_track) {
    const int least = std::clamp<LONG>(min_track, 0, kMaxWindowSize);
    const int most = std::clamp<LONG>(max_track, 0, kMaxWindowSize);
    return std::clamp(size, least, std::max(least, most));
}

// The show command of a visible window's creation: CW_USEDEFAULT as an
// overlapped window's x makes y the command (unless y is CW_USEDEFAULT
// too), as CreateWindowExA documents; otherwise SW_SHOW.
int CreationShowCommand(DWORD style, int x, int y) {
    return IsOverlapped(style) && x == CW_USEDEFAULT && y != CW_USEDEFAULT ? y : SW_SHOW;
}

// CW_USEDEFAULT lets the system place only overlapped windows; a pop-up or
// a child goes to (0, 0).
Placement DefaultPlacementLocked(DWORD style, int x, int y, int cx, int cy) {
    if (x == CW_USEDEFAULT) {
        x = IsOverlapped(style) ? kDefaultPosition : 0;
        y = IsOverlapped(style) ? kDefaultPosition : 0;
    }
    if (cx == CW_USEDEFAULT) {
        cx = IsOverlapped(style) ? ClampToInt(int64_t{MetricLocked(SM_CXSCREEN)} * 3 / 4) : 0;
        cy = IsOverlapped(style) ? ClampToInt(int64_t{MetricLocked(SM_CYSCREEN)} * 3 / 4) : 0;
    }
    return {x, y, std::max(cx, 0), std::max(cy, 0)};
}

// The display follows the pointer for the captured window's top-level
// window wherever the pointer goes.
void TellDisplayCaptureLocked(HWND capture) {
    if (!GetState().display_open)
        return;
    const HWND top = capture != nullptr ? TopLevelOf(capture) : nullptr;
    DisplayLocked().set_capture(HandleValue(top));
}

// Removes what was posted to the window; DestroyWindow flushes them.
void DropPostedLocked(HWND hwnd, DWORD thread) {
    Queue* queue = QueueOfLocked(thread);
    if (queue == nullptr)
        return;
    for (size_t i = queue->posted.size(); i-- > 0;)
        if (queue->posted.at(i).hwnd == hwnd)
            queue->posted.erase(i);
}

// The first live window that `matches`, or null. Destruction walks the
// window list this way, one window at a time, instead of copying it: the
// list changes under every message sent, and destroying must not run out
// of memory.
template <typename Match>
Window* FirstWindowLocked(Match matches) {
    for (Window* window : GetState().windows)
        if (matches(*window))
            return window;
    return nullptr;
}

// WM_DESTROY goes to the window first, then to its children. A procedure's
// exception is kept in `pending` and the destruction goes on.
void SendDestroyLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, PendingException& pending) {
    pending.Run([&] { SendLocked(lock, hwnd, WM_DESTROY, 0, 0); });
    while (Window* child = FirstWindowLocked(
               [&](const Window& w) { return w.parent == hwnd && !w.destroying; })) {
        child->destroying = true;
        SendDestroyLocked(lock, child->handle, pending);
    }
}

// WM_NCDESTROY goes to the children first; then the window is freed. From
// here on no child can be made under it.
void SendNcDestroyAndFreeLocked(std::unique_lock<std::mutex>& lock, HWND hwnd,
                                PendingException& pending) {
    if (Window* window = PeekWindowLocked(hwnd))
        window->freeing = true;
    // Each pass frees the child it finds.
    while (Window* child = FirstWindowLocked([&](const Window& w) { return w.parent == hwnd; }))
        SendNcDestroyAndFreeLocked(lock, child->handle, pending);
    if (PeekWindowLocked(hwnd) == nullptr)
        return;
    pending.Run([&] { SendLocked(lock, hwnd, WM_NCDESTROY, 0, 0); });
    if (Window* window = PeekWindowLocked(hwnd))
        FreeWindowLocked(*window);
}

void ReleaseCaptureOfLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Queue* queue = ExistingOwnQueueLocked();
    if (queue == nullptr || queue->capture == nullptr ||
        !IsSelfOrDescendantLocked(hwnd, queue->capture))
        return;
    const HWND old = queue->capture;
    queue->capture = nullptr;
    TellDisplayCaptureLocked(nullptr);
    SendLocked(lock, old, WM_CAPTURECHANGED, 0, 0);
}

// WM_PARENTNOTIFY to a child's parent, when the child is made or destroyed,
// unless the child has WS_EX_NOPARENTNOTIFY.
void NotifyParentLocked(std::unique_lock<std::mutex>& lock, HWND child, UINT event) {
    Window* window = PeekWindowLocked(child);
    if (window == nullptr || (window->style & WS_CHILD) == 0 || window->parent == nullptr ||
        (window->ex_style & WS_EX_NOPARENTNOTIFY) != 0)
        return;
    SendLocked(lock, window->parent, WM_PARENTNOTIFY,
               MAKEWPARAM(event, static_cast<WORD>(window->id)), reinterpret_cast<LPARAM>(child));
}

// Checks what CreateWindowExA is asked for; the window class, or null with
// the error set. A desktop parent of a top-level window becomes null.
WindowClass* CheckCreationLocked(LPCSTR class_name, DWORD style, HWND* parent_in_out, HMENU menu,
                                 HINSTANCE instance) {
    HWND& parent = *parent_in_out;
    WindowClass* window_class =
        class_name == nullptr ? nullptr : FindClassLocked(class_name, instance);
    if (window_class == nullptr) {
        SetError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent == HWND_MESSAGE) {
        SetError(ERROR_NOT_SUPPORTED);  // no message-only windows
        return nullptr;
    }
    if (parent == kDesktopWindow && (style & WS_CHILD) == 0)
        parent = nullptr;
    Window* parent_window = nullptr;
    if (parent != nullptr && (parent_window = FindWindowLocked(parent)) == nullptr)
        return nullptr;
    if ((style & WS_CHILD) != 0 && parent == nullptr) {
        SetError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // Windows refuses a child of a window that has had its WM_NCDESTROY: it
    // would outlive its parent.
    if ((style & WS_CHILD) != 0 && parent_window->freeing) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if ((style & WS_CHILD) == 0 && menu != nullptr) {
        SetError(ERROR_INVALID_MENU_HANDLE);  // there are no menus
        return nullptr;
    }
    if (!EnsureDisplayOpenLocked()) {
        SetError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    if (GetState().windows.size() >= kWindowQuota) {
        SetError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    return window_class;
}

// Makes the window's memory and its handle, before any message: a failure
// here leaves nothing behind. Null with the error set.
Window* AllocateWindowLocked(const WindowClass& window_class) {
    State& state = GetState();
    std::unique_ptr<Window> owned;
    try {
        owned = std::make_unique<Window>();
        owned->extra.assign(static_cast<size_t>(window_class.extra_bytes), 0);
        ReserveOneMore(state.windows);
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (OwnQueueLocked() == nullptr)
        return nullptr;
    Window* window = owned.get();
    uintptr_t handle = 0;
    try {
        handle = state.handles.Add(Kind::kWindow, std::move(owned));
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (handle == 0) {
        SetError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    window->handle = AsHandle<HWND>(handle);
    return window;
}

// The creation messages, from WM_GETMINMAXINFO to the show; the window is
// registered. Null when the window refused or is gone.
HWND SendCreationLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, CREATESTRUCTA& create,
                        bool visible, int show_command) {
    Window* window = PeekWindowLocked(hwnd);
    auto fail = [&]() -> HWND {
        if (Window* half = PeekWindowLocked(hwnd); half != nullptr && !half->destroying)
            DestroyWindowLocked(lock, hwnd);
        return nullptr;
    };

    if (GetsMinMaxInfo(window->style)) {
        MINMAXINFO info = DefaultMinMaxLocked(*window);
        SendLocked(lock, hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if ((window = PeekWindowLocked(hwnd)) == nullptr)
            return nullptr;
        create.cx = TrackedSize(create.cx, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
        create.cy = TrackedSize(create.cy, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
        window->window_rect.right = AddSaturated(window->window_rect.left, create.cx);
        window->window_rect.bottom = AddSaturated(window->window_rect.top, create.cy);
        window->client_rect = window->window_rect;
    }
    if (SendLocked(lock, hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE) {
        // Refused before it was created: only WM_NCDESTROY follows.
        if (Window* refused = PeekWindowLocked(hwnd); refused != nullptr && !refused->destroying) {
            refused->destroying = true;
            PendingException pending;
            SendNcDestroyAndFreeLocked(lock, hwnd, pending);
            pending.Rethrow();
        }
        return nullptr;
    }
    if ((window = PeekWindowLocked(hwnd)) == nullptr)
        return nullptr;
    RECT client = window->window_rect;
    SendLocked(lock, hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if ((window = PeekWindowLocked(hwnd)) == nullptr)
        return nullptr;
    window->client_rect = client;
    ResizePixelsLocked(*window);
    if (SendLocked(lock, hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
        return fail();
    if ((window = PeekWindowLocked(hwnd)) == nullptr)
        return nullptr;
    // An overlapped window reports its client size and place when first
    // shown; pop-ups and children report them now.
    const DWORD style = window->style;
    if (IsOverlapped(style))
        window->needs_size = true;
    else
        SendSizeAndMoveLocked(lock, hwnd);
    if ((style & WS_CHILD) != 0 && PeekWindowLocked(hwnd) != nullptr)
        NotifyParentLocked(lock, hwnd, WM_CREATE);
    if (visible && PeekWindowLocked(hwnd) != nullptr)
        ShowWindowLocked(lock, hwnd, show_command);
    return PeekWindowLocked(hwnd) != nullptr ? hwnd : nullptr;
}

HWND CreateLocked(std::unique_lock<std::mutex>& lock, DWORD ex_style, LPCSTR class_name,
                  LPCSTR window_name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* window_class = CheckCreationLocked(class_name, style, &parent, menu, instance);
    if (window_class == nullptr)
        return nullptr;
    const bool visible = (style & WS_VISIBLE) != 0;
    const int show_command = CreationShowCommand(style, x, y);
    // Every top-level window clips its siblings; an overlapped one always
    // has a caption.
    if ((style & WS_CHILD) == 0)
        style |= WS_CLIPSIBLINGS;
    if (IsOverlapped(style))
        style |= WS_CAPTION;
    const Placement place = DefaultPlacementLocked(style, x, y, cx, cy);

    Window* window = AllocateWindowLocked(*window_class);
    if (window == nullptr)
        return nullptr;
    const HWND hwnd = window->handle;
    window->window_class = window_class;
    window->procedure = window_class->procedure;
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->ex_style = ex_style;
    window->instance = instance;
    window->thread = ThisThread().id;
    if ((style & WS_CHILD) != 0) {
        window->parent = parent;
        window->id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parent != nullptr) {
        window->owner = TopLevelOf(parent);
    }
    // Windows keeps the right and bottom edges at INT_MAX when the sum would
    // pass it.
    window->window_rect = {place.x, place.y, AddSaturated(place.x, place.cx),
                           AddSaturated(place.y, place.cy)};
    window->client_rect = window->window_rect;
    ++window_class->windows;
    GetState().windows.push_back(window);  // reserved: cannot throw

    CREATESTRUCTA create = {param,       instance,   menu,
                            parent,      place.cy,   place.cx,
                            place.y,     place.x,    static_cast<LONG>(style),
                            window_name, class_name, ex_style};
    try {
        return SendCreationLocked(lock, hwnd, create, visible, show_command);
    } catch (...) {
        // A procedure threw: the caller never sees the handle, so the
        // half-made window goes (with its WM_DESTROY and WM_NCDESTROY)
        // before the exception leaves CreateWindowExA.
        PendingException ignored;
        if (Window* half = PeekWindowLocked(hwnd); half != nullptr && !half->destroying)
            ignored.Run([&] { DestroyWindowLocked(lock, hwnd); });
        throw;
    }
}

// The value behind a window-value index; null for an index the window lacks.
LONG_PTR* FieldOf(Window& window, int index) {
    switch (index) {
        case GWLP_USERDATA:
            return &window.user_data;
        case GWLP_ID:
            return &window.id;
        default:
            return nullptr;
    }
}

bool ExtraRange(const Window& window, int index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) + size <= window.extra.size();
}

LONG_PTR GetValueLocked(Window& window, int index, size_t size) {
    if (index >= 0) {
        if (!ExtraRange(window, index, size)) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR value = 0;
        if (size == sizeof(LONG)) {
            LONG narrow = 0;
            std::memcpy(&narrow, &window.extra[index], sizeof narrow);
            value = narrow;
        } else {
            std::memcpy(&value, &window.extra[index], sizeof value);
        }
        return value;
    }
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG>(window.style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(window.ex_style);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window.procedure);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window.instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(window.parent != nullptr ? window.parent
                                                                       : window.owner);
        default:
            break;
    }
    if (LONG_PTR* field = FieldOf(window, index))
        return *field;
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

// Pointer-sized fields do not fit the 32-bit calls on a 64-bit system.
bool PointerField(int index) {
    return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

LONG_PTR SetValueLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, int index, LONG_PTR value,
                        size_t size) {
    Window* window = FindWindowLocked(hwnd);
    if (window == nullptr)
        return 0;
    if (index >= 0) {
        if (!ExtraRange(*window, index, size)) {
            SetError(ERROR_INVALID_INDEX);
            return 0;
        }
        const LONG_PTR old = GetValueLocked(*window, index, size);
        if (size == sizeof(LONG)) {
            const auto narrow = static_cast<LONG>(value);
            std::memcpy(&window->extra[index], &narrow, sizeof narrow);
        } else {
            std::memcpy(&window->extra[index], &value, sizeof value);
        }
        return old;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        const DWORD old = index == GWL_STYLE ? window->style : window->ex_style;
        STYLESTRUCT change = {old, static_cast<DWORD>(value)};
        SendLocked(lock, hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&change));
        if ((window = FindWindowLocked(hwnd)) == nullptr)
            return 0;
        // The procedure's style stands, but for what no one changes here: a
        // top-level window keeps WS_CLIPSIBLINGS, and WS_EX_TOPMOST moves
        // only with SetWindowPos.
        const DWORD current = index == GWL_STYLE ? window->style : window->ex_style;
        if (index == GWL_STYLE && IsTopLevel(*window))
            change.styleNew |= WS_CLIPSIBLINGS;
        if (index == GWL_EXSTYLE)
            change.styleNew =
                (change.styleNew & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (current & WS_EX_TOPMOST);
        (index == GWL_STYLE ? window->style : window->ex_style) = change.styleNew;
        SendLocked(lock, hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&change));
        if ((window = PeekWindowLocked(hwnd)) != nullptr)
            SyncDisplayLocked(*window);
        return static_cast<LONG>(old);
    }
    if (index == GWLP_WNDPROC) {
        if (value == 0) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const auto old = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return old;
    }
    if (index == GWLP_HINSTANCE) {
        const auto old = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    }
    LONG_PTR* field = FieldOf(*window, index);
    if (field == nullptr) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    const LONG_PTR old = *field;
    *field = value;
    return old;
}

}  // namespace

void ActivateLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, WPARAM how) {
    Queue* own = OwnQueueLocked();
    if (own == nullptr)
        return;
    Queue& queue = *own;
    const HWND old = queue.active;
    if (old == hwnd)
        return;
    if (old != nullptr && PeekWindowLocked(old) != nullptr) {
        SendLocked(lock, old, WM_NCACTIVATE, FALSE, 0);
        SendLocked(lock, old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    } else {
        SendLocked(lock, hwnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    queue.active = hwnd;
    SendLocked(lock, hwnd, WM_NCACTIVATE, TRUE, 0);
    // DefWindowProcA(WM_ACTIVATE) gives the window the focus.
    SendLocked(lock, hwnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
}

void SetFocusLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Queue* own = OwnQueueLocked();
    if (own == nullptr)
        return;
    Queue& queue = *own;
    const HWND old_focus = queue.focus;
    if (old_focus == hwnd || PeekWindowLocked(hwnd) == nullptr)
        return;
    queue.focus = hwnd;
    if (old_focus != nullptr && PeekWindowLocked(old_focus) != nullptr)
        SendLocked(lock, old_focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (queue.focus == hwnd)
        SendLocked(lock, hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old_focus), 0);
}

void SendSizeAndMoveLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        return;
    window->needs_size = false;
    const LONG width = RectWidth(window->client_rect);
    const LONG height = RectHeight(window->client_rect);
    SendLocked(lock, hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    if ((window = PeekWindowLocked(hwnd)) == nullptr)
        return;
    SendLocked(lock, hwnd, WM_MOVE, 0,
               MAKELPARAM(window->client_rect.left, window->client_rect.top));
}

// The window loses activation first, then the focus.
void DeactivateLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Queue* own = ExistingOwnQueueLocked();
    if (own == nullptr)
        return;
    Queue& queue = *own;
    if (queue.active == hwnd) {
        queue.active = nullptr;
        SendLocked(lock, hwnd, WM_NCACTIVATE, FALSE, 0);
        SendLocked(lock, hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        SendLocked(lock, hwnd, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (queue.focus != nullptr && IsSelfOrDescendantLocked(hwnd, queue.focus)) {
        const HWND focus = queue.focus;
        queue.focus = nullptr;
        SendLocked(lock, focus, WM_KILLFOCUS, 0, 0);
    }
}

BOOL DestroyWindowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd) {
    Window* window = FindWindowLocked(hwnd);
    if (window == nullptr)
        return FALSE;
    if (window->thread != ThisThread().id) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Destroying a window that is being destroyed does nothing more.
    if (window->destroying)
        return TRUE;
    // A procedure that throws does not stop the destruction: the window is
    // gone when its exception leaves.
    PendingException pending;
    pending.Run([&] { NotifyParentLocked(lock, hwnd, WM_DESTROY); });
    if ((window = PeekWindowLocked(hwnd)) == nullptr || window->destroying) {
        pending.Rethrow();
        return TRUE;
    }
    window->destroying = true;
    // Owned windows of this thread go first (another thread's would refuse).
    const DWORD thread = ThisThread().id;
    while (Window* owned = FirstWindowLocked([&](const Window& w) {
               return w.owner == hwnd && !w.destroying && w.thread == thread;
           })) {
        const HWND owned_handle = owned->handle;
        pending.Run([&] { DestroyWindowLocked(lock, owned_handle); });
    }
    if ((window = PeekWindowLocked(hwnd)) != nullptr && (window->style & WS_VISIBLE) != 0)
        pending.Run([&] {
            SetWindowPosLocked(
                lock, hwnd, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
    if (PeekWindowLocked(hwnd) != nullptr) {
        pending.Run([&] { DeactivateLocked(lock, hwnd); });
        pending.Run([&] { ReleaseCaptureOfLocked(lock, hwnd); });
    }
    if (PeekWindowLocked(hwnd) != nullptr) {
        SendDestroyLocked(lock, hwnd, pending);
        SendNcDestroyAndFreeLocked(lock, hwnd, pending);
    }
    pending.Rethrow();
    return TRUE;
}

bool StoreTextLocked(Window& window, const char* text) {
    try {
        window.text = text;
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void FreeWindowLocked(Window& window) {
    State& state = GetState();
    const HWND hwnd = window.handle;
    window.destroying = true;
    SyncDisplayLocked(window);
    state.handles.RemoveIf(
        Kind::kDc, [&](const Object& dc) { return static_cast<const Dc&>(dc).window == hwnd; });
    DropPostedLocked(hwnd, window.thread);
    KillWindowTimersLocked(hwnd, window.thread);
    if (Queue* queue = QueueOfLocked(window.thread)) {
        for (size_t i = queue->input.size(); i-- > 0;)
            if (queue->input.at(i).hwnd == hwnd)
                queue->input.erase(i);
        if (state.last_click.hwnd == hwnd)
            state.last_click = {};
        if (queue->active == hwnd)
            queue->active = nullptr;
        if (queue->focus == hwnd)
            queue->focus = nullptr;
        if (queue->capture == hwnd)
            queue->capture = nullptr;
    }
    for (Window* other : state.windows) {
        if (other->owner == hwnd)
            other->owner = nullptr;
        if (other->parent == hwnd)
            other->parent = nullptr;
    }
    if (window.window_class != nullptr)
        --window.window_class->windows;
    std::erase(state.windows, &window);
    state.handles.Remove(HandleValue(hwnd));
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    if (TakeFault(Call::kCreateWindowExA))
        return nullptr;
    HWND hwnd = nullptr;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        hwnd = CreateLocked(lock, dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth,
                            nHeight, hWndParent, hMenu, hInstance, lpParam);
    }
    if (hwnd != nullptr)
        Notify(Call::kCreateWindowExA);
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    return DestroyWindowLocked(lock, hWnd);
}

BOOL WINAPI IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return hWnd == kDesktopWindow || PeekWindowLocked(hWnd) != nullptr ? TRUE : FALSE;
}

HWND WINAPI GetDesktopWindow(void) {
    return kDesktopWindow;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return 0;
    if (PointerField(nIndex)) {
        SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(GetValueLocked(*window, nIndex, sizeof(LONG)));
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    if (PointerField(nIndex)) {
        if (FindWindowLocked(hWnd) != nullptr)
            SetError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(SetValueLocked(lock, hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return 0;
    return GetValueLocked(*window, nIndex, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    return SetValueLocked(lock, hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    if (FindWindowLocked(hWnd) == nullptr)
        return FALSE;
    return SendLocked(lock, hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return 0;
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    // A window of this thread answers WM_GETTEXT; another thread's window
    // is read directly, so the call never waits on that thread.
    if (window->thread == ThisThread().id)
        return static_cast<int>(SendLocked(lock, hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                           reinterpret_cast<LPARAM>(lpString)));
    const size_t count = std::min(window->text.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpString, window->text.data(), count);
    lpString[count] = '\0';
    return static_cast<int>(count);
}

// As documented: a WS_CHILD window's parent (the desktop window for one
// SetParent put there), a WS_POPUP window's owner, and null for any other,
// whatever SetParent has done to it.
HWND WINAPI GetParent(HWND hWnd) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return nullptr;
    if ((window->style & WS_CHILD) != 0)
        return window->parent != nullptr ? window->parent : kDesktopWindow;
    return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWndChild);
    if (window == nullptr)
        return nullptr;
    if (hWndNewParent == kDesktopWindow)
        hWndNewParent = nullptr;
    if (hWndNewParent != nullptr) {
        const Window* new_parent = FindWindowLocked(hWndNewParent);
        if (new_parent == nullptr)
            return nullptr;
        // A window cannot become its own ancestor, nor a child of one that
        // has had its WM_NCDESTROY: it would outlive its parent.
        if (new_parent->freeing || IsSelfOrDescendantLocked(hWndChild, hWndNewParent)) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    // A top-level window's parent was the desktop window. The owner stays,
    // as Wine keeps it.
    const HWND old = window->parent != nullptr ? window->parent : kDesktopWindow;
    window->parent = hWndNewParent;
    // The window keeps its place in its (new) parent's client coordinates,
    // which SetWindowPos reports as a move.
    SyncDisplayLocked(*window);
    SetWindowPosLocked(lock, hWndChild, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | kSwpParentChanged);
    return old;
}

HWND WINAPI SetCapture(HWND hWnd) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    if (FindWindowLocked(hWnd) == nullptr)
        return nullptr;
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return nullptr;
    const HWND old = queue->capture;
    queue->capture = hWnd;
    TellDisplayCaptureLocked(hWnd);
    if (old != nullptr && old != hWnd && PeekWindowLocked(old) != nullptr)
        SendLocked(lock, old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL WINAPI ReleaseCapture(void) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Queue* queue = ExistingOwnQueueLocked();
    if (queue == nullptr)
        return TRUE;  // nothing captured
    const HWND old = queue->capture;
    queue->capture = nullptr;
    if (old != nullptr)
        TellDisplayCaptureLocked(nullptr);
    if (old != nullptr && PeekWindowLocked(old) != nullptr)
        SendLocked(lock, old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Queue* queue = ExistingOwnQueueLocked();
    return queue != nullptr ? queue->capture : nullptr;
}

HWND WINAPI GetActiveWindow(void) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Queue* queue = ExistingOwnQueueLocked();
    return queue != nullptr ? queue->active : nullptr;
}

}  // extern "C"
