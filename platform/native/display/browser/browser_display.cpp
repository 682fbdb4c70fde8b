// The browser display: the shown top-level windows of a WebAssembly build,
// drawn in the page (browser_page.js draws them; see browser_page.h).
//
// What it does: each window as a frame with its caption, title and close
// button around a canvas of its client area, placed where the core puts it
// with the page's viewport as the screen; the tab's title is the window's;
// the close button and the keyboard (Win32 virtual-key codes) as events;
// modal message boxes as HTML dialogs. What it does not: the mouse in the
// client area, text input, moving or resizing a window by its frame,
// non-top-level windows.
//
// One thread: the program runs on the browser's main thread, which the
// browser needs back to draw the page and to take the user's input. The
// program gives it back inside the message calls, never elsewhere:
// poll_event, at most once per animation frame, suspends the program
// (Asyncify) until the next frame has been drawn; wait() suspends it until
// the user asks for something. present() only takes note of the newest
// pixels; they are converted to the canvas's RGBA once per frame, just
// before the program gives the thread back, and drawn at the frame.
//
// The core calls the slots with its lock held, but without threads that
// lock keeps nothing else out, and while the program is suspended only the
// page's own script runs, which touches nothing of the core.
#include <emscripten/emscripten.h>

#include <cstdint>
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
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool fresh = false;  // pixels newer than what the page was given
    double updates = 0;  // presents so far
    std::vector<uint8_t> rgba;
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
void ConvertToRgba(const BrowserWindow& window, uint8_t* out) {
    for (int row = 0; row < window.height; ++row) {
        const uint32_t* in = window.pixels + static_cast<size_t>(row) * window.stride;
        for (int column = 0; column < window.width; ++column, out += 4) {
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
        if (!window->fresh || window->pixels == nullptr)
            continue;
        const size_t bytes = static_cast<size_t>(window->width) * window->height * 4;
        try {
            window->rgba.resize(bytes);
        } catch (const std::bad_alloc&) {
            continue;  // shown at a later frame, when there is memory again
        }
        ConvertToRgba(*window, window->rgba.data());
        brindle_page_stage(window->page_id, window->rgba.data(), window->width, window->height,
                           window->updates);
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
    // The pixels the core gave are about to go: nothing of them is read
    // until the next present.
    window->pixels = nullptr;
    window->fresh = false;
    brindle_page_update(window->page_id, title, x, y, width, height);
}

void Present(uint64_t id, const uint32_t* pixels, int width, int height, int stride) {
    BrowserWindow* window = WindowById(id);
    if (window == nullptr)
        return;
    window->pixels = pixels;
    window->width = width;
    window->height = height;
    window->stride = stride;
    window->fresh = true;
    window->updates += 1;
}

bool PollEvent(DisplayEvent* event) {
    YieldIfFrameDue();
    int kind = 0, page_id = 0, key = 0, alt = 0, repeat = 0;
    while (brindle_page_take_event(&kind, &page_id, &key, &alt, &repeat) != 0) {
        const BrowserWindow* window = WindowByPageId(page_id);
        if (window == nullptr)
            continue;  // a window hidden since the user's request
        event->kind = static_cast<DisplayEvent::Kind>(kind);
        event->window = window->id;
        event->key = static_cast<uint32_t>(key);
        event->alt = alt != 0;
        event->repeat = static_cast<uint32_t>(repeat);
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
};

}  // namespace brindle::platform
