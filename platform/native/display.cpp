// The core's side of the display backend: choosing it, opening it, keeping
// the shown top-level windows mirrored on it, pacing presentation, and
// turning the user's requests into messages.
//
// The user's close request is posted as WM_SYSCOMMAND with SC_CLOSE, as
// Windows does for the caption's close button; the default procedure turns
// it into WM_CLOSE, and WM_CLOSE's default destroys the window. Keys are
// posted as WM_KEYDOWN / WM_KEYUP, or with Alt (and for F10) as
// WM_SYSKEYDOWN / WM_SYSKEYUP with bit 29 of lParam set.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/native/state.h"

namespace brindle::platform {
namespace {

struct DisplayChoice {
    const DisplayBackend* current = nullptr;
};

DisplayChoice& Choice() {
    static DisplayChoice choice;
    return choice;
}

const DisplayBackend* BackendNamed(const char* name) {
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "headless") == 0)
        return &HeadlessDisplay();
    if (std::strcmp(name, "sdl2") == 0)
        return Sdl2Display();
    return nullptr;
}

}  // namespace

const DisplayBackend& CurrentDisplay() {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    return native::DisplayLocked();
}

bool SelectDisplay(const char* name) {
    const DisplayBackend* chosen = BackendNamed(name);
    if (chosen == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    native::SelectDisplayLocked(*chosen);
    return true;
}

void UseDisplay(const DisplayBackend& backend) {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    native::SelectDisplayLocked(backend);
}

namespace native {
namespace {

// Presenting more often than a display refreshes shows nothing more.
constexpr uint64_t kPresentIntervalMs = 16;

constexpr LPARAM kAltDown = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;

void PresentLocked(Window& window) {
    if (!window.on_display || !EnsurePixelsLocked(window))
        return;
    DisplayLocked().present(HandleValue(window.handle), window.pixels.data(), window.pixel_width,
                            window.pixel_height, window.pixel_width);
    window.dirty = false;
    window.last_present_ms = MonotonicMilliseconds();
}

void PostKeyLocked(Window& window, const DisplayEvent& event) {
    const bool down = event.kind == DisplayEvent::Kind::kKeyDown;
    const bool system = event.alt || event.key == VK_F10;
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system)
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    LPARAM lparam = 1;  // repeat count
    if (event.alt)
        lparam |= kAltDown;
    if (!down)
        lparam |= kWasDown | kReleased;
    else if (event.repeat > 0)
        lparam |= kWasDown;
    if (Queue* queue = QueueOfLocked(window.thread))
        PostLocked(*queue, window.handle, message, event.key, lparam);
}

void DeliverLocked(const DisplayEvent& event) {
    Window* window = PeekWindowLocked(AsHandle<HWND>(event.window));
    if (window == nullptr || window->destroying)
        return;
    switch (event.kind) {
        case DisplayEvent::Kind::kCloseRequest:
            if (Queue* queue = QueueOfLocked(window->thread))
                PostLocked(*queue, window->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case DisplayEvent::Kind::kKeyDown:
        case DisplayEvent::Kind::kKeyUp:
            PostKeyLocked(*window, event);
            break;
        case DisplayEvent::Kind::kExposed:
            window->dirty = true;
            break;
    }
}

}  // namespace

const DisplayBackend& DisplayLocked() {
    DisplayChoice& choice = Choice();
    if (choice.current == nullptr) {
        const DisplayBackend* chosen = BackendNamed(std::getenv("BRINDLE_DISPLAY"));
        choice.current = chosen != nullptr ? chosen : &HeadlessDisplay();
    }
    return *choice.current;
}

void SelectDisplayLocked(const DisplayBackend& display) {
    if (Choice().current != &display)
        CloseDisplayLocked();
    Choice().current = &display;
}

bool EnsureDisplayOpenLocked() {
    State& state = GetState();
    const DisplayBackend& display = DisplayLocked();
    if (state.open_display == &display)
        return true;
    CloseDisplayLocked();
    if (!display.open())
        return false;
    state.open_display = &display;
    return true;
}

void CloseDisplayLocked() {
    State& state = GetState();
    if (state.open_display == nullptr)
        return;
    for (Window* window : state.displayed) {
        state.open_display->hide_window(HandleValue(window->handle));
        window->on_display = false;
    }
    state.displayed.clear();
    state.open_display->close();
    state.open_display = nullptr;
}

void SyncDisplayLocked(Window& window) {
    State& state = GetState();
    const bool wanted =
        IsTopLevel(window) && (window.style & WS_VISIBLE) != 0 && !window.destroying;
    if (!wanted && !window.on_display)
        return;
    if (!wanted) {
        if (state.open_display != nullptr)
            state.open_display->hide_window(HandleValue(window.handle));
        window.on_display = false;
        std::erase(state.displayed, &window);
        return;
    }
    if (!EnsureDisplayOpenLocked())
        return;
    const DisplayBackend& display = *state.open_display;
    const POINT origin = ClientOriginOnScreenLocked(window);
    const uint64_t id = HandleValue(window.handle);
    if (!window.on_display) {
        if (!display.show_window(id, window.text.c_str(), origin.x, origin.y, window.pixel_width,
                                 window.pixel_height))
            return;
        try {
            state.displayed.push_back(&window);
        } catch (const std::bad_alloc&) {
            display.hide_window(id);  // out of memory: the window is not shown
            return;
        }
        window.on_display = true;
    } else if (display.update_window != nullptr) {
        display.update_window(id, window.text.c_str(), origin.x, origin.y, window.pixel_width,
                              window.pixel_height);
    }
    PresentLocked(window);
}

void PresentIfDueLocked(Window& window) {
    if (window.on_display && MonotonicMilliseconds() - window.last_present_ms >= kPresentIntervalMs)
        PresentLocked(window);
}

void FlushDisplayLocked() {
    for (Window* window : GetState().displayed)
        if (window->dirty)
            PresentLocked(*window);
}

void PollDisplayLocked() {
    State& state = GetState();
    if (!state.injected_events.empty()) {
        for (const DisplayEvent& event : state.injected_events)
            DeliverLocked(event);
        state.injected_events.clear();
    }
    if (state.open_display == nullptr)
        return;
    DisplayEvent event;
    while (state.open_display->poll_event(&event))
        DeliverLocked(event);
}

}  // namespace native
}  // namespace brindle::platform
