// The core's side of the display: choosing the backend in use, opening it,
// keeping the shown top-level windows mirrored on it, pacing presentation,
// turning the user's requests into messages, and sleeping until something
// happens.
//
// The user's close request is posted as WM_SYSCOMMAND with SC_CLOSE, as
// Windows does for the caption's close button; the default procedure turns
// it into WM_CLOSE, and WM_CLOSE's default destroys the window. The other
// events (keys, the mouse, the focus, the user's resizing) are input.cpp's.
//
// Waiting: a thread with nothing to retrieve sleeps on its queue's
// condition variable. While windows are shown on a backend that can wait,
// one such thread at a time sleeps in the backend's wait() instead, and
// whatever wakes its queue also wakes the backend; it delivers the display's
// events to every queue. A backend that can only be polled is looked at
// every kPollSliceMs.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

#include "platform/native/core/state.h"

namespace brindle::platform {
namespace native {
namespace {

// How long a thread sleeps between looks at a backend that cannot wake it.
constexpr auto kPollSlice = std::chrono::milliseconds(10);

// The backend in use, its slots filled.
struct ActiveDisplay {
    const char* name = nullptr;  // null: none chosen yet
    DisplayBackend table = {};
    DisplayCapabilities capabilities = {};
};

ActiveDisplay& Active() {
    static ActiveDisplay active;
    return active;
}

void UseLocked(const DisplayBackend& table, const char* name) {
    CloseDisplayLocked();
    // A thread still sleeping in the old backend's wait() looks again.
    if (GetState().display_waiting)
        Active().table.wake();
    ActiveDisplay& active = Active();
    active.name = name;
    active.table = FilledTable(table);
    active.capabilities = CapabilitiesOf(table);
}

// Without a choice the core stays in memory: the first backend that shows
// no real windows.
void ChooseDefaultLocked() {
    for (const DisplayEntry& entry : Displays()) {
        if (!entry.shows_windows) {
            UseLocked(*entry.table, entry.name);
            return;
        }
    }
    UseLocked(DisplayBackend{}, "none");
}

const ActiveDisplay& ActiveLocked() {
    if (Active().name == nullptr)
        ChooseDefaultLocked();
    return Active();
}

void PresentLocked(Window& window) {
    if (!window.on_display)
        return;
    if (!EnsurePixelsLocked(window)) {
        window.dirty = false;  // no memory for pixels: nothing to show
        return;
    }
    DisplayLocked().present(HandleValue(window.handle), window.pixels.data(), window.pixel_width,
                            window.pixel_height, window.pixel_width);
    window.dirty = false;
    window.last_present_ms = MonotonicMilliseconds();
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
        case DisplayEvent::Kind::kExposed:
            window->dirty = true;
            break;
        default:
            DeliverInputLocked(event);
            break;
    }
}

// After the thread waiting in the display leaves it, another waiting thread
// takes its place, so that the display's events keep being delivered.
void HandOverDisplayWaitLocked() {
    for (auto& [thread, queue] : GetState().queues)
        queue->wake.cv.notify_all();
}

}  // namespace

const DisplayBackend& DisplayLocked() {
    return ActiveLocked().table;
}

const DisplayCapabilities& DisplayCapabilitiesLocked() {
    return ActiveLocked().capabilities;
}

void UseDefaultDisplayLocked() {
    ChooseDefaultLocked();
}

bool SelectDisplayLocked(const char* name) {
    const DisplayEntry* entry = FindDisplay(name);
    if (entry == nullptr)
        return false;
    if (Active().name == nullptr || std::strcmp(Active().name, entry->name) != 0)
        UseLocked(*entry->table, entry->name);
    return true;
}

bool EnsureDisplayOpenLocked() {
    State& state = GetState();
    if (state.display_open)
        return true;
    if (!DisplayLocked().open())
        return false;
    state.display_open = true;
    return true;
}

void CloseDisplayLocked() {
    State& state = GetState();
    if (!state.display_open)
        return;
    const DisplayBackend& display = Active().table;
    if (state.display_waiting)
        display.wake();
    for (Window* window : state.displayed) {
        display.hide_window(HandleValue(window->handle));
        window->on_display = false;
    }
    state.displayed.clear();
    display.close();
    state.display_open = false;
}

void DisplayScreenSizeLocked(int* width, int* height) {
    if (ForcedScreenSizeLocked(width, height))
        return;
    if (EnsureDisplayOpenLocked())
        DisplayLocked().screen_size(width, height);
}

void SyncDisplayLocked(Window& window) {
    State& state = GetState();
    const bool wanted =
        IsTopLevel(window) && (window.style & WS_VISIBLE) != 0 && !window.destroying;
    if (!wanted && !window.on_display)
        return;
    if (!wanted) {
        if (state.display_open)
            DisplayLocked().hide_window(HandleValue(window.handle));
        window.on_display = false;
        std::erase(state.displayed, &window);
        return;
    }
    if (!EnsureDisplayOpenLocked())
        return;
    const DisplayBackend& display = DisplayLocked();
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
        // A thick frame is the user's to resize; a minimised or maximised
        // window shows so.
        display.set_resizable(id, (window.style & WS_THICKFRAME) != 0);
        if (window.shown != Window::Shown::kNormal)
            display.set_state(id, window.shown == Window::Shown::kMinimized
                                      ? DisplayEvent::Kind::kMinimized
                                      : DisplayEvent::Kind::kMaximized);
    } else if (!window.from_display) {
        // What the display itself reported needs no telling back.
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
            PresentIfDueLocked(*window);
}

int MsUntilPresentDueLocked() {
    const uint64_t now = MonotonicMilliseconds();
    int soonest = -1;
    for (const Window* window : GetState().displayed) {
        if (!window->dirty)
            continue;
        const uint64_t passed = now - window->last_present_ms;
        const int left =
            passed >= kPresentIntervalMs ? 0 : static_cast<int>(kPresentIntervalMs - passed);
        if (soonest < 0 || left < soonest)
            soonest = left;
    }
    return soonest;
}

void PollDisplayLocked() {
    State& state = GetState();
    if (!state.injected_events.empty()) {
        for (const DisplayEvent& event : state.injected_events)
            DeliverLocked(event);
        state.injected_events.clear();
    }
    if (!state.display_open)
        return;
    const DisplayBackend& display = DisplayLocked();
    DisplayEvent event;
    while (display.poll_event(&event))
        DeliverLocked(event);
}

void WaitForQueueLocked(std::unique_lock<std::mutex>& lock, Queue& queue, int64_t timeout_ms) {
    State& state = GetState();
    const bool watching = state.display_open && !state.displayed.empty();
    const DisplayCapabilities& capabilities = DisplayCapabilitiesLocked();
    // Pixels drawn within the last interval are presented when it ends, by
    // the thread that then looks at its queue again.
    const int present_due = MsUntilPresentDueLocked();
    // The sooner of a presentation and the queue's next timer.
    int wait_ms = present_due;
    if (timeout_ms >= 0) {
        const int timer_ms = static_cast<int>(std::min<int64_t>(timeout_ms, INT_MAX));
        wait_ms = wait_ms < 0 ? timer_ms : std::min(wait_ms, timer_ms);
    }
    if (watching && capabilities.can_wait && !state.display_waiting) {
        // The backend's wait() runs without the lock; a post meanwhile
        // reaches it through wake(), which also counts when it comes first.
        const DisplayBackend display = DisplayLocked();
        state.display_waiting = true;
        queue.wake.in_display_wait = true;
        lock.unlock();
        display.wait(wait_ms);
        lock.lock();
        queue.wake.in_display_wait = false;
        state.display_waiting = false;
        HandOverDisplayWaitLocked();
        return;
    }
    auto slice = std::chrono::milliseconds::max();
    if (watching && capabilities.needs_polling)
        slice = kPollSlice;
    if (wait_ms >= 0)
        slice = std::min(slice, std::chrono::milliseconds(wait_ms));
    if (slice == std::chrono::milliseconds::max())
        queue.wake.cv.wait(lock);
    else
        queue.wake.cv.wait_for(lock, slice);
}

void QueueWake::notify_all() {
    cv.notify_all();
    if (in_display_wait)
        DisplayLocked().wake();
}

int RequestCloseOfAllWindowsLocked() {
    State& state = GetState();
    int asked = 0;
    for (Window* window : state.windows) {
        if (!IsTopLevel(*window) || (window->style & WS_VISIBLE) == 0 || window->destroying)
            continue;
        state.injected_events.push_back(
            {DisplayEvent::Kind::kCloseRequest, HandleValue(window->handle), 0, false, 0});
        if (Queue* queue = QueueOfLocked(window->thread))
            queue->wake.notify_all();
        ++asked;
    }
    return asked;
}

}  // namespace native

const char* CurrentDisplayName() {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    return native::ActiveLocked().name;
}

bool SelectDisplay(const char* name) {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    return native::SelectDisplayLocked(name);
}

void UseDisplay(const DisplayBackend& backend, const char* name) {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    native::UseLocked(backend, name);
}

int RequestCloseOfAllWindows() {
    std::lock_guard<std::mutex> lock(native::GetState().mutex);
    return native::RequestCloseOfAllWindowsLocked();
}

}  // namespace brindle::platform
