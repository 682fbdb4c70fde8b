// The browser display: the shown top-level windows of a WebAssembly build,
// drawn in the page (browser_page.js draws them; see browser_page.h).
//
// What it does: each window as a frame with its caption, title and close
// button around a canvas of its client area, placed where the core puts it
// with the page's viewport as the screen; the tab's title is the window's;
// the close button, the keyboard (Win32 virtual-key codes), the pointer over
// the client area (moves, buttons, the wheel) and the keyboard focus as
// events; the standard cursors; modal message boxes as HTML dialogs. What it
// does not: moving, resizing, minimising or maximising a window by its
// frame, non-top-level windows.
//
// One thread: the program runs on the browser's main thread, which the
// browser needs back to draw the page and to take the user's input. The
// program gives it back inside the message calls, never elsewhere:
// poll_event, at most once per animation frame, suspends the program
// (Asyncify) until the next frame has been drawn; wait() suspends it until
// the user asks for something. present() copies the pixels it is given
// (the core presents at most once per present interval), converted to the
// canvas's RGBA, and each animation frame draws the newest.
//
// The core calls the slots with its lock held, but without threads that
// lock keeps nothing else out, and while the program is suspended only the
// page's own script runs, which touches nothing of the core.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include <kelpie/win32_api.h>
#include "platform/native/display/browser/browser_page.h"
#include "platform/native/display/display.h"

namespace brindle::platform {
namespace browser {
namespace {

// What the core reported of one shown window.
struct BrowserWindow {
    uint64_t id = 0;  // the core's
    int page_id = 0;  // the page's
    // The newest presented pixels as the canvas takes them.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool fresh = false;  // newer than what the page was given
};

struct BrowserState {
    std::vector<std::unique_ptr<BrowserWindow>> windows;
    int next_page_id = 1;
    bool open = false;
    bool woken = false;     // a wake() that no wait() has seen yet
    double resumed_ms = 0;  // when the program last got the thread back
};

BrowserState& State() {
    static BrowserState state;
    return state;
}

BrowserWindow* WindowById(uint64_t id) {
    for (const auto& window : State().windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

BrowserWindow* WindowByPageId(int page_id) {
    for (const auto& window : State().windows)
        if (window->page_id == page_id)
            return window.get();
    return nullptr;
}

// The frame the page draws is the one the layer's metrics reserve around a
// client area, so that the window arithmetic of programs holds unchanged.
// Read once, before any window exists (the slots run with the core's lock
// held, where no Win32 call may be made).
struct FrameMetrics {
    int frame = GetSystemMetrics(SM_CYDLGFRAME);
    int caption = GetSystemMetrics(SM_CYCAPTION);
};
const FrameMetrics kFrameMetrics;

// 0x00RRGGBB into the canvas's bytes R, G, B, 255.
void ConvertToRgba(const uint32_t* pixels, int width, int height, int stride, uint8_t* out) {
    for (int row = 0; row < height; ++row) {
        const uint32_t* in = pixels + static_cast<size_t>(row) * stride;
        for (int column = 0; column < width; ++column, out += 4) {
            const uint32_t pixel = in[column];
            out[0] = static_cast<uint8_t>(pixel >> 16);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel);
            out[3] = 0xFF;
        }
    }
}

// Hands the page the newest pixels of every window that has new ones.
void StageFreshPixels() {
    for (const auto& window : State().windows) {
        if (!window->fresh)
            continue;
        brindle_page_stage(window->page_id, window->rgba.data(), window->width, window->height);
        window->fresh = false;
    }
}

void NoteResumed() {
    State().resumed_ms = emscripten_get_now();
}

// Gives the browser the next animation frame once the program has had the
// thread for about a frame. A little is left over, so that the program is
// waiting when the frame comes rather than missing it.
void YieldIfFrameDue() {
    constexpr double kSlackMs = 2.0;
    constexpr double kShortestTurnMs = 4.0;
    double turn = brindle_page_frame_interval() - kSlackMs;
    if (turn < kShortestTurnMs)
        turn = kShortestTurnMs;
    if (emscripten_get_now() - State().resumed_ms < turn)
        return;
    StageFreshPixels();
    brindle_page_next_frame();
    NoteResumed();
}

// The table's slots.

bool Open() {
    BrowserState& state = State();
    if (!state.open)
        state.open = brindle_page_open(kFrameMetrics.frame, kFrameMetrics.caption) != 0;
    NoteResumed();
    return state.open;
}

void Close() {
    BrowserState& state = State();
    if (!state.open)
        return;
    for (const auto& window : state.windows)
        brindle_page_hide(window->page_id);
    state.windows.clear();
    brindle_page_close();
    state.open = false;
}

void ScreenSize(int* width, int* height) {
    brindle_page_viewport(width, height);
}

bool Show(uint64_t id, const char* title, int x, int y, int width, int height) {
    BrowserState& state = State();
    try {
        auto window = std::make_unique<BrowserWindow>();
        window->id = id;
        window->page_id = state.next_page_id++;
        state.windows.push_back(std::move(window));
    } catch (const std::bad_alloc&) {
        return false;
    }
    brindle_page_show(state.windows.back()->page_id, title, x, y, width, height);
    return true;
}

void Hide(uint64_t id) {
    std::vector<std::unique_ptr<BrowserWindow>>& windows = State().windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if ((*it)->id != id)
            continue;
        brindle_page_hide((*it)->page_id);
        windows.erase(it);
        return;
    }
}

void Update(uint64_t id, const char* title, int x, int y, int width, int height) {
    BrowserWindow* window = WindowById(id);
    if (window == nullptr)
        return;
    // Pixels of the old size are not drawn on the new canvas.
    window->fresh = false;
    brindle_page_update(window->page_id, title, x, y, width, height);
}

void Present(uint64_t id, const uint32_t* pixels, int width, int height, int stride) {
    BrowserWindow* window = WindowById(id);
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    // Pixels handed to the page may still wait for their frame (after a
    // wait() that an event ended early): they are overwritten in place by
    // newer ones, which the frame then draws, but a buffer that must move
    // is taken back from the page first.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (bytes > window->rgba.capacity())
        brindle_page_stage(window->page_id, nullptr, 0, 0);
    try {
        window->rgba.resize(bytes);
    } catch (const std::bad_alloc&) {
        return;  // the canvas keeps the pixels it has
    }
    ConvertToRgba(pixels, width, height, stride, window->rgba.data());
    window->width = width;
    window->height = height;
    window->fresh = true;
}

// The page's event in the seam's terms; false for a kind it does not know.
bool Translate(const int32_t* f, uint64_t window, DisplayEvent* event) {
    using Kind = DisplayEvent::Kind;
    constexpr Kind kKinds[] = {Kind::kCloseRequest, Kind::kKeyDown,     Kind::kKeyUp,
                               Kind::kMouseMove,    Kind::kButtonDown,  Kind::kButtonUp,
                               Kind::kWheel,        Kind::kFocusGained, Kind::kFocusLost};
    constexpr DisplayEvent::Button kButtons[] = {
        DisplayEvent::Button::kLeft, DisplayEvent::Button::kMiddle, DisplayEvent::Button::kRight};
    const int32_t kind = f[kPageEventKind], button = f[kPageEventButton];
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKinds)) || button < 0 ||
        button >= static_cast<int32_t>(std::size(kButtons)))
        return false;
    *event = DisplayEvent{kKinds[kind], window};
    event->key = static_cast<uint32_t>(f[kPageEventKey]);
    event->alt = f[kPageEventAlt] != 0;
    event->repeat = static_cast<uint32_t>(f[kPageEventRepeat]);
    event->extended = f[kPageEventExtended] != 0;
    event->x = f[kPageEventX];
    event->y = f[kPageEventY];
    event->button = kButtons[button];
    event->delta = f[kPageEventDelta];
    event->horizontal = f[kPageEventHorizontal] != 0;
    return true;
}

bool PollEvent(DisplayEvent* event) {
    YieldIfFrameDue();
    int32_t fields[kPageEventFields] = {};
    while (brindle_page_take_event(fields) != 0) {
        const BrowserWindow* window = WindowByPageId(fields[kPageEventWindow]);
        // A window hidden since the user's request takes no more events.
        if (window != nullptr && Translate(fields, window->id, event))
            return true;
    }
    return false;
}

void Wait(int timeout_ms) {
    BrowserState& state = State();
    if (state.woken) {
        state.woken = false;
        return;
    }
    StageFreshPixels();
    brindle_page_wait(timeout_ms);
    NoteResumed();
}

// Called only by the program itself (there is no other thread): it notes
// the wake for the next wait().
void Wake() {
    State().woken = true;
}

void SetCursor(PointerShape shape) {
    // CSS cursors by PointerShape, in its order.
    constexpr const char* kCursors[] = {
        "none",        "default",   "text",      "wait", "crosshair",   "progress", "nwse-resize",
        "nesw-resize", "ew-resize", "ns-resize", "move", "not-allowed", "pointer"};
    const auto index = static_cast<size_t>(shape);
    brindle_page_set_cursor(index < std::size(kCursors) ? kCursors[index] : "default");
}

int ShowBox(const MessageBoxSpec& box) {
    if (!State().open)
        return 0;
    int ids[3] = {};
    const char* labels[3] = {};
    for (int i = 0; i < box.button_count; ++i) {
        ids[i] = box.buttons[i].id;
        labels[i] = box.buttons[i].label;
    }
    const int answer = brindle_page_message_box(box.text, box.caption, static_cast<int>(box.icon),
                                                box.button_count, ids, labels, box.default_button,
                                                box.escape_answer);
    NoteResumed();
    return answer;
}

}  // namespace
}  // namespace browser

extern const DisplayBackend kBrowserDisplay;
const DisplayBackend kBrowserDisplay = {
    .open = browser::Open,
    .close = browser::Close,
    .screen_size = browser::ScreenSize,
    .show_window = browser::Show,
    .hide_window = browser::Hide,
    .update_window = browser::Update,
    .present = browser::Present,
    .poll_event = browser::PollEvent,
    .message_box = browser::ShowBox,
    .wait = browser::Wait,
    .wake = browser::Wake,
    .set_cursor = browser::SetCursor,
};

}  // namespace brindle::platform
