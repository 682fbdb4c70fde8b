// The test hooks: resetting the whole state, faults, live counts, captured
// message boxes, client pixels, the user's requests, screen and metrics,
// the fake clock and observers; and the test state behind the core's hook
// points (core/hooks.h).
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <unordered_map>

#include "platform/native/core/state.h"
#include "platform/native/testing/testing.h"

namespace brindle::platform::testing {
namespace {

struct Fault {
    DWORD error = 0;
    int remaining = 0;
};

struct FakeClock {
    bool on = false;
    DWORD milliseconds = 0;
    int64_t count = 0;
    int64_t frequency = 10'000'000;
};

constexpr size_t kCalls = static_cast<size_t>(Call::kCount);

// What tests arm and what they read back. Guarded by State's mutex, as the
// core's hook points run with it held; the atomics let a hook that finds
// nothing armed return without taking the lock.
struct TestState {
    std::array<std::atomic<int>, kCalls> fault_armed = {};
    std::array<Fault, kCalls> faults = {};
    std::array<std::atomic<bool>, kCalls> observer_set = {};
    std::array<std::function<void()>, kCalls> observers;
    // Message boxes and timer periods are kept only while a test records
    // (SetRecording, or Reset); a program never records.
    bool recording = false;
    std::vector<ShownMessageBox> message_boxes;
    int message_box_result = 0;
    FakeClock clock;
    std::vector<TimePeriodCall> period_calls;
    std::unordered_map<int, int> metric_overrides;
    int screen_override_width = 0;  // > 0: the tests' screen size
    int screen_override_height = 0;
    int64_t window_pixel_bound = 0;  // > 0: the tests' bound on a window's pixels
};

// Never destroyed, as State: a hook may run from a thread during exit.
TestState& Tests() {
    static TestState* tests = new TestState;
    return *tests;
}

using native::GetState;
using native::Kind;
using native::State;
using native::Window;

size_t IndexOf(Call call) {
    return static_cast<size_t>(call);
}

bool InjectEvent(HWND window, DisplayEvent event) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* target = native::PeekWindowLocked(window);
    if (target == nullptr)
        return false;
    event.window = native::HandleValue(window);
    state.injected_events.push_back(event);
    if (native::Queue* queue = native::QueueOfLocked(target->thread))
        queue->wake.notify_all();
    return true;
}

bool Inject(HWND window, DisplayEvent::Kind kind, UINT key, bool alt, UINT repeat) {
    return InjectEvent(window, {kind, 0, key, alt, repeat});
}

DisplayEvent At(DisplayEvent::Kind kind, int x, int y) {
    DisplayEvent event{kind, 0};
    event.x = x;
    event.y = y;
    return event;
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
        queue->menu_key = 0;
    }
    TestState& tests = Tests();
    for (size_t i = 0; i < kCalls; ++i) {
        tests.faults[i] = {};
        tests.fault_armed[i].store(0);
        tests.observers[i] = nullptr;
        tests.observer_set[i].store(false);
    }
    tests.recording = true;
    tests.message_boxes.clear();
    tests.message_box_result = 0;
    tests.clock = {};
    tests.period_calls.clear();
    tests.metric_overrides.clear();
    tests.screen_override_width = tests.screen_override_height = 0;
    tests.window_pixel_bound = 0;
    state.periods_begun.clear();
    state.injected_events.clear();
    for (void* block : state.local_blocks)
        std::free(block);
    state.local_blocks.clear();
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
    Tests().faults[IndexOf(call)] = {error, count};
    Tests().fault_armed[IndexOf(call)].store(count > 0 ? 1 : 0);
}

void ClearFaults() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < kCalls; ++i) {
        Tests().faults[i] = {};
        Tests().fault_armed[i].store(0);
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
    boxes.swap(Tests().message_boxes);
    return boxes;
}

void SetMessageBoxResult(int result) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().message_box_result = result;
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

bool MouseMove(HWND window, int x, int y) {
    return InjectEvent(window, At(DisplayEvent::Kind::kMouseMove, x, y));
}

bool MouseButton(HWND window, int button, bool down, int x, int y) {
    DisplayEvent event =
        At(down ? DisplayEvent::Kind::kButtonDown : DisplayEvent::Kind::kButtonUp, x, y);
    event.button = button == 1   ? DisplayEvent::Button::kRight
                   : button == 2 ? DisplayEvent::Button::kMiddle
                                 : DisplayEvent::Button::kLeft;
    return InjectEvent(window, event);
}

bool MouseWheel(HWND window, int delta, int x, int y) {
    DisplayEvent event = At(DisplayEvent::Kind::kWheel, x, y);
    event.delta = delta;
    return InjectEvent(window, event);
}

bool FocusChange(HWND window, bool gained) {
    return InjectEvent(
        window, {gained ? DisplayEvent::Kind::kFocusGained : DisplayEvent::Kind::kFocusLost, 0});
}

bool UserResize(HWND window, int client_width, int client_height) {
    DisplayEvent event{DisplayEvent::Kind::kResized, 0};
    event.width = client_width;
    event.height = client_height;
    return InjectEvent(window, event);
}

void SetScreenSize(int width, int height) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().screen_override_width = width;
    Tests().screen_override_height = height;
}

void SetSystemMetric(int index, int value) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().metric_overrides[index] = value;
}

void SetWindowPixelBound(int64_t most) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().window_pixel_bound = most;
}

void UseFakeClock(bool on) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().clock.on = on;
}

void SetFakeMilliseconds(DWORD milliseconds) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().clock.milliseconds = milliseconds;
}

void SetFakePerformanceCounter(int64_t count, int64_t frequency) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().clock.count = count;
    Tests().clock.frequency = frequency;
}

void SetRecording(bool on) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().recording = on;
}

std::vector<TimePeriodCall> TakeTimePeriodCalls() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::vector<TimePeriodCall> calls;
    calls.swap(Tests().period_calls);
    return calls;
}

void SetObserver(Call call, std::function<void()> observer) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    Tests().observer_set[IndexOf(call)].store(static_cast<bool>(observer));
    Tests().observers[IndexOf(call)] = std::move(observer);
}

void ClearObservers() {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < kCalls; ++i) {
        Tests().observers[i] = nullptr;
        Tests().observer_set[i].store(false);
    }
}

}  // namespace brindle::platform::testing

namespace brindle::platform::native {

using testing::Tests;

bool TakeFault(Call call) {
    const auto index = static_cast<size_t>(call);
    if (Tests().fault_armed[index].load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard<std::mutex> lock(GetState().mutex);
    testing::Fault& fault = Tests().faults[index];
    if (fault.remaining <= 0)
        return false;
    if (--fault.remaining == 0)
        Tests().fault_armed[index].store(0, std::memory_order_relaxed);
    SetError(fault.error);
    return true;
}

void Notify(Call call) {
    const auto index = static_cast<size_t>(call);
    if (!Tests().observer_set[index].load(std::memory_order_relaxed))
        return;
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        observer = Tests().observers[index];
    }
    if (observer)
        observer();
}

bool AnswerMessageBoxLocked(HWND owner, const char* text, const char* caption, UINT type,
                            int* answer) {
    testing::TestState& tests = Tests();
    if (tests.recording) {
        try {
            tests.message_boxes.push_back({owner, text, caption, type});
        } catch (const std::bad_alloc&) {
            // A test's record is not worth failing the box for.
        }
    }
    if (tests.message_box_result == 0)
        return false;
    *answer = tests.message_box_result;
    return true;
}

void RecordTimePeriodLocked(bool begin, UINT period, MMRESULT result) {
    testing::TestState& tests = Tests();
    if (!tests.recording)
        return;
    try {
        tests.period_calls.push_back({begin, period, result});
    } catch (const std::bad_alloc&) {
        // A test's record is not worth failing the call for.
    }
}

bool FakeMillisecondsLocked(DWORD* milliseconds) {
    if (!Tests().clock.on)
        return false;
    *milliseconds = Tests().clock.milliseconds;
    return true;
}

bool FakePerformanceCounterLocked(int64_t* count, int64_t* frequency) {
    if (!Tests().clock.on)
        return false;
    *count = Tests().clock.count;
    *frequency = Tests().clock.frequency;
    return true;
}

bool ForcedScreenSizeLocked(int* width, int* height) {
    if (Tests().screen_override_width <= 0)
        return false;
    *width = Tests().screen_override_width;
    *height = Tests().screen_override_height;
    return true;
}

bool ForcedWindowPixelBoundLocked(int64_t* most) {
    if (Tests().window_pixel_bound <= 0)
        return false;
    *most = Tests().window_pixel_bound;
    return true;
}

bool ForcedMetricLocked(int index, int* value) {
    const auto forced = Tests().metric_overrides.find(index);
    if (forced == Tests().metric_overrides.end())
        return false;
    *value = forced->second;
    return true;
}

}  // namespace brindle::platform::native
