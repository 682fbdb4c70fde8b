// Input: the mouse, the keyboard and the display's window requests as the
// display reports them, turned into messages; the key state, the cursor,
// capture routing and the focus calls.
//
// Mouse and key messages wait in the thread's input queue (after posted
// messages, as Windows' input queue). A mouse message goes to the capture
// window when there is one, else to the deepest visible, enabled window
// under the pointer. When it is retrieved, the window first gets
// WM_NCHITTEST (unless captured), for a button press WM_PARENTNOTIFY to its
// ancestors and WM_MOUSEACTIVATE when its top-level window is not active,
// then WM_SETCURSOR (unless captured); a hit outside the client area makes
// the non-client message instead. Key messages go to the focus window.
// Requests for a window's state (activation, size, place, minimised,
// maximised) are carried out on the window's own thread when it next looks
// at its queue.
#include <algorithm>
#include <cstdlib>

#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

using brindle::platform::PointerShape;

constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;
constexpr LPARAM kExtendedKey = LPARAM{1} << 24;
// Windows' default double-click time.
constexpr UINT kDoubleClickMs = 500;

// The display's requests for a window, carried in the input queue to the
// window's thread; beyond every message number a program may use.
constexpr UINT kRequestActivate = 0x10000001;
constexpr UINT kRequestDeactivate = 0x10000002;
constexpr UINT kRequestSize = 0x10000003;   // wParam width, lParam height
constexpr UINT kRequestMove = 0x10000004;   // wParam x, lParam y
constexpr UINT kRequestState = 0x10000005;  // wParam the DisplayEvent kind

bool IsRequest(UINT message) {
    return message >= kRequestActivate && message <= kRequestState;
}

struct ScanCode {
    UINT key;
    BYTE scan;
    bool extended;
};

// Set-1 scan codes of the US layout, for the keys a display reports.
constexpr ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},   {VK_BACK, 0x0E, false},    {VK_TAB, 0x0F, false},
    {VK_RETURN, 0x1C, false},   {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false},
    {VK_MENU, 0x38, false},     {VK_SPACE, 0x39, false},   {VK_CAPITAL, 0x3A, false},
    {VK_NUMLOCK, 0x45, false},  {VK_SCROLL, 0x46, false},  {VK_F11, 0x57, false},
    {VK_F12, 0x58, false},      {VK_HOME, 0x47, true},     {VK_UP, 0x48, true},
    {VK_PRIOR, 0x49, true},     {VK_LEFT, 0x4B, true},     {VK_RIGHT, 0x4D, true},
    {VK_END, 0x4F, true},       {VK_DOWN, 0x50, true},     {VK_NEXT, 0x51, true},
    {VK_INSERT, 0x52, true},    {VK_DELETE, 0x53, true},   {VK_MULTIPLY, 0x37, false},
    {VK_SUBTRACT, 0x4A, false}, {VK_ADD, 0x4E, false},     {VK_DECIMAL, 0x53, false},
    {VK_DIVIDE, 0x35, true},    {VK_NUMPAD7, 0x47, false}, {VK_NUMPAD8, 0x48, false},
    {VK_NUMPAD9, 0x49, false},  {VK_NUMPAD4, 0x4B, false}, {VK_NUMPAD5, 0x4C, false},
    {VK_NUMPAD6, 0x4D, false},  {VK_NUMPAD1, 0x4F, false}, {VK_NUMPAD2, 0x50, false},
    {VK_NUMPAD3, 0x51, false},  {VK_NUMPAD0, 0x52, false}, {VK_PAUSE, 0x45, false},
};
constexpr char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

ScanCode ScanCodeOf(UINT key) {
    if (key >= 'A' && key <= 'Z') {
        for (size_t i = 0; i < sizeof kLetterRows; ++i)
            if (static_cast<UINT>(kLetterRows[i]) == key)
                return {key, static_cast<BYTE>(0x10 + i), false};
    }
    if (key >= '1' && key <= '9')
        return {key, static_cast<BYTE>(0x02 + key - '1'), false};
    if (key == '0')
        return {key, 0x0B, false};
    if (key >= VK_F1 && key <= VK_F10)
        return {key, static_cast<BYTE>(0x3B + key - VK_F1), false};
    for (const ScanCode& code : kScanCodes)
        if (code.key == key)
            return code;
    return {key, 0, false};
}

// The left or right key that a Shift, Ctrl or Alt message stands for.
UINT SidedKey(UINT key, UINT scan, bool extended) {
    switch (key) {
        case VK_SHIFT:
            return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        case VK_CONTROL:
            return extended ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU:
            return extended ? VK_RMENU : VK_LMENU;
        default:
            return 0;
    }
}

// A key goes down (toggling it) or up in a key-state table.
void PressKey(std::array<BYTE, 256>& keys, UINT key, bool down) {
    if (key == 0 || key >= keys.size())
        return;
    if (down && (keys[key] & 0x80) == 0)
        keys[key] ^= 0x01;
    keys[key] = static_cast<BYTE>(down ? keys[key] | 0x80 : keys[key] & ~0x80);
}

void PressKeyAndSide(std::array<BYTE, 256>& keys, UINT key, UINT scan, bool extended, bool down) {
    PressKey(keys, key, down);
    PressKey(keys, SidedKey(key, scan, extended), down);
}

UINT ButtonKey(DisplayEvent::Button button) {
    switch (button) {
        case DisplayEvent::Button::kLeft:
            return VK_LBUTTON;
        case DisplayEvent::Button::kRight:
            return VK_RBUTTON;
        default:
            return VK_MBUTTON;
    }
}

UINT ButtonDownMessage(DisplayEvent::Button button) {
    switch (button) {
        case DisplayEvent::Button::kLeft:
            return WM_LBUTTONDOWN;
        case DisplayEvent::Button::kRight:
            return WM_RBUTTONDOWN;
        default:
            return WM_MBUTTONDOWN;
    }
}

// The MK_ flags of the buttons and keys held now.
WPARAM HeldFlagsLocked() {
    const std::array<BYTE, 256>& keys = GetState().async_keys;
    WPARAM flags = 0;
    if (keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

bool Shown(const Window& window) {
    return (window.style & WS_VISIBLE) != 0 && !window.destroying;
}

// The screen rectangle of a window's outer frame (64 bits: no overflow).
struct Box {
    int64_t left, top, right, bottom;
    bool Holds(const POINT& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
};

Box ScreenBoxLocked(const Window& window) {
    POINT origin = {0, 0};
    if (Window* parent = PeekWindowLocked(window.parent))
        origin = ClientOriginOnScreenLocked(*parent);
    return {int64_t{window.window_rect.left} + origin.x, int64_t{window.window_rect.top} + origin.y,
            int64_t{window.window_rect.right} + origin.x,
            int64_t{window.window_rect.bottom} + origin.y};
}

// The deepest shown, enabled child of `hwnd` under the screen point; the
// earliest made comes first among overlapping siblings, as Windows places a
// new child below the older ones.
HWND ChildUnderLocked(HWND hwnd, const POINT& point) {
    for (Window* child : GetState().windows) {
        if (child->parent != hwnd || !Shown(*child) || (child->style & WS_DISABLED) != 0)
            continue;
        if (ScreenBoxLocked(*child).Holds(point))
            return ChildUnderLocked(child->handle, point);
    }
    return hwnd;
}

POINT ScreenPointOf(const Window& window, int32_t x, int32_t y) {
    const POINT origin = ClientOriginOnScreenLocked(window);
    return {AddSaturated(origin.x, x), AddSaturated(origin.y, y)};
}

// lParam of a point: 16-bit signed coordinates, as Windows packs them.
LPARAM PackPoint(int64_t x, int64_t y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(std::clamp<int64_t>(x, -32768, 32767))),
                      static_cast<WORD>(static_cast<SHORT>(std::clamp<int64_t>(y, -32768, 32767))));
}

POINT UnpackPoint(LPARAM lparam) {
    return {static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
}

void PushInputLocked(const Window& window, UINT message, WPARAM wparam, LPARAM lparam, POINT at) {
    Queue* queue = QueueOfLocked(window.thread);
    if (queue == nullptr || queue->input.size() >= kPostedMessageQuota)
        return;  // a full input queue drops input, as Windows' does
    State& state = GetState();
    MSG msg = {window.handle, message, wparam, lparam, TickCountLocked(), at};
    // Moves in a row are one move, to where the pointer went last.
    if (message == WM_MOUSEMOVE && !queue->input.empty()) {
        MSG& last = queue->input.at(queue->input.size() - 1);
        if (last.message == WM_MOUSEMOVE && last.hwnd == window.handle && last.wParam == wparam) {
            last = msg;
            return;
        }
    }
    try {
        queue->input.push_back(msg);
    } catch (const std::bad_alloc&) {
        return;  // no memory for the input: it is dropped
    }
    (void)state;
    queue->wake.notify_all();
}

// The window a mouse event at a screen point goes to: the capture window
// of the thread whose window reported it, else the window under the point.
Window* MouseTargetLocked(Window& reporter, const POINT& point) {
    if (Queue* queue = QueueOfLocked(reporter.thread))
        if (Window* captured = PeekWindowLocked(queue->capture))
            return captured;
    if ((reporter.style & WS_DISABLED) != 0)
        return nullptr;  // a disabled window takes no mouse input
    return PeekWindowLocked(ChildUnderLocked(reporter.handle, point));
}

void DeliverMouseLocked(Window& reporter, const DisplayEvent& event) {
    State& state = GetState();
    const POINT point = ScreenPointOf(reporter, event.x, event.y);
    state.pointer = point;
    UINT message = WM_MOUSEMOVE;
    if (event.kind == DisplayEvent::Kind::kButtonDown ||
        event.kind == DisplayEvent::Kind::kButtonUp) {
        const bool down = event.kind == DisplayEvent::Kind::kButtonDown;
        PressKey(state.async_keys, ButtonKey(event.button), down);
        message = ButtonDownMessage(event.button) + (down ? 0 : 1);
    }
    Window* target = MouseTargetLocked(reporter, point);
    if (target == nullptr)
        return;
    // The position goes as screen coordinates; retrieval makes them the
    // window's client coordinates.
    PushInputLocked(*target, message, HeldFlagsLocked(), PackPoint(point.x, point.y), point);
}

// The wheel turns for the focus window of the reporting window's thread.
void DeliverWheelLocked(Window& reporter, const DisplayEvent& event) {
    State& state = GetState();
    const POINT point = ScreenPointOf(reporter, event.x, event.y);
    state.pointer = point;
    Window* target = &reporter;
    if (Queue* queue = QueueOfLocked(reporter.thread))
        if (Window* focus = PeekWindowLocked(queue->focus))
            target = focus;
    const auto delta =
        static_cast<WORD>(static_cast<SHORT>(std::clamp(event.delta, -32768, 32767)));
    PushInputLocked(*target, event.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                    MAKEWPARAM(static_cast<WORD>(HeldFlagsLocked()), delta),
                    PackPoint(point.x, point.y), point);
}

// Keys go to the thread's focus window when it lies in the reporting
// top-level window, else to that window itself.
void DeliverKeyLocked(Window& reporter, const DisplayEvent& event) {
    State& state = GetState();
    const bool down = event.kind == DisplayEvent::Kind::kKeyDown;
    const ScanCode code = ScanCodeOf(event.key);
    const UINT scan = event.scan != 0 ? event.scan : code.scan;
    const bool extended = event.extended || code.extended;
    const bool was_down = event.key < 256 && (state.async_keys[event.key] & 0x80) != 0;
    PressKeyAndSide(state.async_keys, event.key, scan, extended, down);
    const bool system = event.alt || event.key == VK_F10;
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system)
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    LPARAM lparam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended)
        lparam |= kExtendedKey;
    if (event.alt)
        lparam |= kAltDown;
    if (!down)
        lparam |= kWasDown | kReleased;
    else if (was_down || event.repeat > 0)
        lparam |= kWasDown;
    Window* target = &reporter;
    if (Queue* queue = QueueOfLocked(reporter.thread))
        if (Window* focus = PeekWindowLocked(queue->focus);
            focus != nullptr && IsSelfOrDescendantLocked(reporter.handle, focus->handle))
            target = focus;
    PushInputLocked(*target, message, event.key, lparam, state.pointer);
}

void DeliverRequestLocked(Window& window, UINT request, WPARAM wparam, LPARAM lparam) {
    PushInputLocked(window, request, wparam, lparam, GetState().pointer);
}

// The display's request, on the window's own thread.
void CarryOutRequestLocked(std::unique_lock<std::mutex>& lock, const MSG& msg) {
    Window* window = PeekWindowLocked(msg.hwnd);
    if (window == nullptr || window->destroying)
        return;
    switch (msg.message) {
        case kRequestActivate:
            if (Shown(*window))
                ActivateLocked(lock, msg.hwnd, WA_ACTIVE);
            break;
        case kRequestDeactivate:
            if (Queue* queue = ExistingOwnQueueLocked();
                queue != nullptr && queue->active == msg.hwnd)
                DeactivateLocked(lock, msg.hwnd);
            break;
        case kRequestSize: {
            // The client size the user chose, with the frame around it.
            const RECT client = {0, 0, static_cast<LONG>(msg.wParam),
                                 static_cast<LONG>(msg.lParam)};
            const RECT client_now =
                ClientFromWindowRect(window->style, window->ex_style, window->window_rect);
            const int frame_x = RectWidth(window->window_rect) - RectWidth(client_now);
            const int frame_y = RectHeight(window->window_rect) - RectHeight(client_now);
            SetWindowPosLocked(lock, msg.hwnd, nullptr, 0, 0,
                               AddSaturated(RectWidth(client), frame_x),
                               AddSaturated(RectHeight(client), frame_y),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // A size the window refused (its tracking limits) goes back to
            // the display.
            if ((window = PeekWindowLocked(msg.hwnd)) != nullptr)
                SyncDisplayLocked(*window);
            break;
        }
        case kRequestMove: {
            const RECT client_now =
                ClientFromWindowRect(window->style, window->ex_style, window->window_rect);
            const int dx = client_now.left - window->window_rect.left;
            const int dy = client_now.top - window->window_rect.top;
            window->from_display = true;
            SetWindowPosLocked(lock, msg.hwnd, nullptr,
                               SubtractSaturated(static_cast<int>(msg.wParam), dx),
                               SubtractSaturated(static_cast<int>(msg.lParam), dy), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if ((window = PeekWindowLocked(msg.hwnd)) != nullptr)
                window->from_display = false;
            break;
        }
        case kRequestState: {
            const auto state = static_cast<DisplayEvent::Kind>(msg.wParam);
            const int command = state == DisplayEvent::Kind::kMinimized   ? SW_SHOWMINNOACTIVE
                                : state == DisplayEvent::Kind::kMaximized ? SW_SHOWMAXIMIZED
                                                                          : SW_RESTORE;
            window->from_display = true;
            ShowWindowLocked(lock, msg.hwnd, command);
            if ((window = PeekWindowLocked(msg.hwnd)) != nullptr)
                window->from_display = false;
            break;
        }
        default:
            break;
    }
}

HWND TopLevelOfMouseTarget(HWND hwnd) {
    // The window that activation makes active: the first ancestor that is
    // not a child.
    for (Window* window = PeekWindowLocked(hwnd); window != nullptr;
         window = PeekWindowLocked(window->parent))
        if ((window->style & WS_CHILD) == 0)
            return window->handle;
    return nullptr;
}

bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// A press soon after a press of the same button on the same window, near
// it, is a double click for a window of a CS_DBLCLKS class.
UINT DoubleClickOfLocked(const Window& window, const MSG& msg) {
    State& state = GetState();
    State::Click& last = state.last_click;
    if (!IsButtonDown(msg.message)) {
        return msg.message;
    }
    const bool double_click =
        last.hwnd == msg.hwnd && last.message == msg.message &&
        msg.time - last.time <= kDoubleClickMs &&
        std::abs(int64_t{msg.pt.x} - last.at.x) <= MetricLocked(SM_CXDOUBLECLK) / 2 &&
        std::abs(int64_t{msg.pt.y} - last.at.y) <= MetricLocked(SM_CYDOUBLECLK) / 2 &&
        window.window_class != nullptr && (window.window_class->style & CS_DBLCLKS) != 0;
    if (double_click) {
        last = {};  // a third press starts again
        return msg.message + 2;
    }
    last = {msg.hwnd, msg.message, msg.time, msg.pt};
    return msg.message;
}

}  // namespace

bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

void DeliverInputLocked(const DisplayEvent& event) {
    Window* window = PeekWindowLocked(AsHandle<HWND>(event.window));
    if (window == nullptr || window->destroying)
        return;
    using K = DisplayEvent::Kind;
    switch (event.kind) {
        case K::kKeyDown:
        case K::kKeyUp:
            DeliverKeyLocked(*window, event);
            break;
        case K::kMouseMove:
        case K::kButtonDown:
        case K::kButtonUp:
            DeliverMouseLocked(*window, event);
            break;
        case K::kWheel:
            DeliverWheelLocked(*window, event);
            break;
        case K::kFocusGained:
            DeliverRequestLocked(*window, kRequestActivate, 0, 0);
            break;
        case K::kFocusLost:
            DeliverRequestLocked(*window, kRequestDeactivate, 0, 0);
            break;
        case K::kResized:
            DeliverRequestLocked(*window, kRequestSize,
                                 static_cast<WPARAM>(std::max(0, event.width)),
                                 std::max(0, event.height));
            break;
        case K::kMoved:
            DeliverRequestLocked(*window, kRequestMove, static_cast<WPARAM>(event.x), event.y);
            break;
        case K::kMinimized:
        case K::kMaximized:
        case K::kRestored:
            DeliverRequestLocked(*window, kRequestState, static_cast<WPARAM>(event.kind), 0);
            break;
        default:
            break;
    }
}

void TrackInputLocked(Queue& queue, const MSG& msg) {
    const UINT m = msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) {
        const bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
        const UINT scan = static_cast<UINT>((msg.lParam >> 16) & 0xFF);
        const bool extended = (msg.lParam & kExtendedKey) != 0;
        PressKeyAndSide(queue.key_state, static_cast<UINT>(msg.wParam), scan, extended, down);
        return;
    }
    // A mouse message carries the buttons and keys held when it was made.
    if (IsMouseMessage(m) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
        switch (m) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONDBLCLK:
                PressKey(queue.key_state, VK_LBUTTON, true);
                break;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
                PressKey(queue.key_state, VK_LBUTTON, false);
                break;
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_NCRBUTTONDOWN:
            case WM_NCRBUTTONDBLCLK:
                PressKey(queue.key_state, VK_RBUTTON, true);
                break;
            case WM_RBUTTONUP:
            case WM_NCRBUTTONUP:
                PressKey(queue.key_state, VK_RBUTTON, false);
                break;
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
            case WM_NCMBUTTONDOWN:
            case WM_NCMBUTTONDBLCLK:
                PressKey(queue.key_state, VK_MBUTTON, true);
                break;
            case WM_MBUTTONUP:
            case WM_NCMBUTTONUP:
                PressKey(queue.key_state, VK_MBUTTON, false);
                break;
            default:
                break;
        }
    }
}

bool PrepareMouseMessageLocked(std::unique_lock<std::mutex>& lock, Queue& queue, MSG* msg) {
    if (IsRequest(msg->message)) {
        CarryOutRequestLocked(lock, *msg);
        return false;
    }
    if (!IsMouseMessage(msg->message))
        return true;
    const HWND hwnd = msg->hwnd;
    const POINT screen = UnpackPoint(msg->lParam);
    if (msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL)
        return PeekWindowLocked(hwnd) != nullptr;  // screen coordinates, no hit test
    const bool captured = queue.capture == hwnd && hwnd != nullptr;
    LRESULT hit = HTCLIENT;
    if (!captured) {
        hit = SendLocked(lock, hwnd, WM_NCHITTEST, 0, PackPoint(screen.x, screen.y));
        if (PeekWindowLocked(hwnd) == nullptr)
            return false;
    }
    Window* window = PeekWindowLocked(hwnd);
    const UINT client_message = DoubleClickOfLocked(*window, *msg);
    const bool press = IsButtonDown(msg->message);
    if (press) {
        // Each ancestor hears of a press over its descendant, in its own
        // client coordinates, unless the child says otherwise.
        HWND child = hwnd;
        while (Window* c = PeekWindowLocked(child)) {
            if ((c->style & WS_CHILD) == 0 || (c->ex_style & WS_EX_NOPARENTNOTIFY) != 0)
                break;
            const HWND parent = c->parent;
            Window* p = PeekWindowLocked(parent);
            if (p == nullptr)
                break;
            const POINT origin = ClientOriginOnScreenLocked(*p);
            SendLocked(lock, parent, WM_PARENTNOTIFY, MAKEWPARAM(msg->message, 0),
                       PackPoint(int64_t{screen.x} - origin.x, int64_t{screen.y} - origin.y));
            child = parent;
        }
    }
    bool eat = false;
    if (press && PeekWindowLocked(hwnd) != nullptr) {
        const HWND top = TopLevelOfMouseTarget(hwnd);
        if (top != nullptr && top != queue.active) {
            const LRESULT answer =
                SendLocked(lock, hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                           MAKELPARAM(static_cast<WORD>(hit), msg->message));
            eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
            if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT &&
                PeekWindowLocked(top) != nullptr)
                ActivateLocked(lock, top, WA_CLICKACTIVE);
        }
    }
    if (!captured && PeekWindowLocked(hwnd) != nullptr)
        SendLocked(lock, hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                   MAKELPARAM(static_cast<WORD>(hit), msg->message));
    if ((window = PeekWindowLocked(hwnd)) == nullptr || eat)
        return false;
    if (hit == HTCLIENT) {
        const POINT origin = ClientOriginOnScreenLocked(*window);
        msg->message = client_message;
        msg->lParam = PackPoint(int64_t{screen.x} - origin.x, int64_t{screen.y} - origin.y);
    } else {
        // Outside the client area: the non-client message, with the hit
        // and the screen position.
        msg->message = client_message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        msg->wParam = static_cast<WPARAM>(hit);
    }
    return true;
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;
using brindle::platform::PointerShape;

extern "C" {

SHORT WINAPI GetKeyState(int nVirtKey) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Queue* queue = ExistingOwnQueueLocked();
    if (queue == nullptr || nVirtKey < 0 || nVirtKey > 255)
        return 0;
    const BYTE state = queue->key_state[static_cast<size_t>(nVirtKey)];
    return static_cast<SHORT>(((state & 0x80) != 0 ? 0x8000 : 0) | (state & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int vKey) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (vKey < 0 || vKey > 255)
        return 0;
    return (GetState().async_keys[static_cast<size_t>(vKey)] & 0x80) != 0
               ? static_cast<SHORT>(0x8000)
               : 0;
}

UINT WINAPI GetDoubleClickTime(void) {
    return kDoubleClickMs;
}

HWND WINAPI GetFocus(void) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    const Queue* queue = ExistingOwnQueueLocked();
    return queue != nullptr ? queue->focus : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return nullptr;
    const HWND old = queue->focus;
    if (hWnd == nullptr) {
        // The keystrokes are ignored from now on.
        if (old != nullptr) {
            queue->focus = nullptr;
            if (PeekWindowLocked(old) != nullptr)
                SendLocked(lock, old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return nullptr;
    if (window->thread != ThisThread().id) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The window's top-level window becomes active first.
    const HWND top = TopLevelOf(hWnd);
    if (top != queue->active)
        ActivateLocked(lock, top, WA_ACTIVE);
    if (PeekWindowLocked(hWnd) != nullptr)
        SetFocusLocked(lock, hWnd);
    return old;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    State& state = GetState();
    PointerShape shape = PointerShape::kHidden;
    if (hCursor != nullptr) {
        WORD id = 0;
        for (const auto& [stock_id, handle] : state.stock_cursors)
            if (handle == HandleValue(hCursor))
                id = stock_id;
        if (id == 0) {
            SetError(ERROR_INVALID_CURSOR_HANDLE);
            return nullptr;
        }
        switch (id) {
            case 32513:
                shape = PointerShape::kIBeam;
                break;
            case 32514:
                shape = PointerShape::kWait;
                break;
            case 32515:
                shape = PointerShape::kCross;
                break;
            case 32642:
                shape = PointerShape::kSizeNwse;
                break;
            case 32643:
                shape = PointerShape::kSizeNesw;
                break;
            case 32644:
                shape = PointerShape::kSizeWe;
                break;
            case 32645:
                shape = PointerShape::kSizeNs;
                break;
            case 32646:
                shape = PointerShape::kSizeAll;
                break;
            case 32648:
                shape = PointerShape::kNo;
                break;
            case 32649:
                shape = PointerShape::kHand;
                break;
            case 32650:
                shape = PointerShape::kArrowAndWait;
                break;
            default:  // the arrow, and the up arrow and help that have no shape of their own
                shape = PointerShape::kArrow;
                break;
        }
    }
    const HCURSOR old = state.cursor;
    state.cursor = hCursor;
    if (old != hCursor && state.display_open)
        DisplayLocked().set_cursor(shape);
    return old;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    if (lpPoint == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    const POINT origin = ClientOriginOnScreenLocked(*window);
    lpPoint->x = AddSaturated(lpPoint->x, origin.x);
    lpPoint->y = AddSaturated(lpPoint->y, origin.y);
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    if (lpPoint == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    const POINT origin = ClientOriginOnScreenLocked(*window);
    lpPoint->x = SubtractSaturated(lpPoint->x, origin.x);
    lpPoint->y = SubtractSaturated(lpPoint->y, origin.y);
    return TRUE;
}

}  // extern "C"
