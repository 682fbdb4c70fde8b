// The test hooks: resetting the whole state, faults, live counts, captured
// message boxes, client pixels, the user's requests, screen and metrics,
// the fake clock and observers.
#include <cstdlib>

#include "platform/native/core/state.h"

namespace brindle::platform::testing {
namespace {

using native::GetState;
using native::Kind;
using native::State;
using native::Window;

size_t IndexOf(Call call) {
    return static_cast<size_t>(call);
}

bool Inject(HWND window, DisplayEvent::Kind kind, UINT key, bool alt, UINT repeat) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* target = native::PeekWindowLocked(window);
    if (target == nullptr)
        return false;
    state.injected_events.push_back({kind, native::HandleValue(window), key, alt, repeat});
    if (native::Queue* queue = native::QueueOfLocked(target->thread))
        queue->wake.notify_all();
    return true;
}

// Frees every window without a message: their procedures may belong to
// objects of a test that has already ended.
void DropWindowsLocked(State& state) {
    while (!state.windows.empty()) {
        Window* window = state.windows.back();
        window->window_class = nullptr;
        native::FreeWindowLocked(*window);
    }
}

void DropHandlesLocked(State& state, Kind kind) {
    for (uintptr_t handle : state.handles.All(kind)) {
        if (handle == state.stock_bitmap)
            continue;
        state.handles.Remove(handle);
    }
}

}  // namespace

void Reset() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    DropWindowsLocked(state);
    DropHandlesLocked(state, Kind::kDc);
    DropHandlesLocked(state, Kind::kBitmap);
    DropHandlesLocked(state, Kind::kAccelerator);
    state.classes.clear();
    state.classes_by_name.clear();
    state.atoms_in_use.reset();
    for (auto& [id, queue] : state.queues) {
        queue->posted.clear();
        queue->quit = false;
        queue->quit_code = 0;
        queue->capture = queue->active = queue->focus = nullptr;
        queue->key_state.fill(0);
        queue->input.clear();
        queue->timers.clear();
    }
    for (size_t i = 0; i < state.faults.size(); ++i) {
        state.faults[i] = {};
        state.fault_armed[i].store(0);
        state.observers[i] = nullptr;
        state.observer_set[i].store(false);
    }
    state.recording = true;
    state.message_boxes.clear();
    state.message_box_result = 0;
    state.clock = {};
    state.period_calls.clear();
    state.periods_begun.clear();
    state.metric_overrides.clear();
    state.injected_events.clear();
    for (void* block : state.local_blocks)
        std::free(block);
    state.local_blocks.clear();
    state.screen_override_width = state.screen_override_height = 0;
    state.async_keys.fill(0);
    state.pointer = {};
    state.cursor = nullptr;
    state.last_click = {};
    // Back to the default display, in memory: tests never open real windows.
    native::CloseDisplayLocked();
    native::UseDefaultDisplayLocked();
    native::ThisThread().last_error = 0;
}

void InjectFault(Call call, DWORD error, int count) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.faults[IndexOf(call)] = {error, count};
    state.fault_armed[IndexOf(call)].store(count > 0 ? 1 : 0);
}

void ClearFaults() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < state.faults.size(); ++i) {
        state.faults[i] = {};
        state.fault_armed[i].store(0);
    }
}

LiveCounts Live() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    LiveCounts counts = {};
    counts.windows = static_cast<int>(state.windows.size());
    counts.dcs = state.handles.Count(Kind::kDc);
    counts.bitmaps = state.handles.Count(Kind::kBitmap) - 1;  // less the stock bitmap
    counts.accelerator_tables = state.handles.Count(Kind::kAccelerator);
    counts.classes = static_cast<int>(state.classes.size());
    counts.local_allocations = static_cast<int>(state.local_blocks.size());
    return counts;
}

std::vector<ShownMessageBox> TakeMessageBoxes() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<ShownMessageBox> boxes;
    boxes.swap(state.message_boxes);
    return boxes;
}

void SetMessageBoxResult(int result) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.message_box_result = result;
}

bool ReadClientPixels(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* found = native::PeekWindowLocked(window);
    if (found == nullptr)
        return false;
    if (pixels != nullptr) {
        *pixels = found->pixels;
        // Pixels never drawn into are black.
        if (pixels->empty())
            pixels->assign(static_cast<size_t>(found->pixel_width) * found->pixel_height, 0);
    }
    if (width != nullptr)
        *width = found->pixel_width;
    if (height != nullptr)
        *height = found->pixel_height;
    return true;
}

bool RequestClose(HWND window) {
    return Inject(window, DisplayEvent::Kind::kCloseRequest, 0, false, 0);
}

bool KeyDown(HWND window, UINT virtual_key, bool alt, UINT repeat) {
    return Inject(window, DisplayEvent::Kind::kKeyDown, virtual_key, alt, repeat);
}

bool KeyUp(HWND window, UINT virtual_key, bool alt) {
    return Inject(window, DisplayEvent::Kind::kKeyUp, virtual_key, alt, 0);
}

void SetScreenSize(int width, int height) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.screen_override_width = width;
    state.screen_override_height = height;
}

void SetSystemMetric(int index, int value) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.metric_overrides[index] = value;
}

void UseFakeClock(bool on) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.clock.on = on;
}

void SetFakeMilliseconds(DWORD milliseconds) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.clock.milliseconds = milliseconds;
}

void SetFakePerformanceCounter(int64_t count, int64_t frequency) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.clock.count = count;
    state.clock.frequency = frequency;
}

void SetRecording(bool on) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.recording = on;
}

std::vector<TimePeriodCall> TakeTimePeriodCalls() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<TimePeriodCall> calls;
    calls.swap(state.period_calls);
    return calls;
}

void SetObserver(Call call, std::function<void()> observer) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.observer_set[IndexOf(call)].store(static_cast<bool>(observer));
    state.observers[IndexOf(call)] = std::move(observer);
}

void ClearObservers() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < state.observers.size(); ++i) {
        state.observers[i] = nullptr;
        state.observer_set[i].store(false);
    }
}

}  // namespace brindle::platform::testing
