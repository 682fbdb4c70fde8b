// The SDL2 display backend's table: the operations the core calls on the
// program's threads, each handing its work to the display thread or taking
// what the display thread has made (see display_sdl2.h for the whole).
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/native/display/sdl2/sdl2_display.h"
#include "platform/native/display/sdl2/sdl2_testing.h"

namespace brindle::platform {
namespace sdl2 {
namespace {

void CloseAtExit();

bool Open() {
    Sdl2State& state = State();
    std::lock_guard<std::mutex> life(state.lifecycle);
    if (state.thread.joinable())
        return true;
    if (!StartDisplayThread())
        return false;
    // A program that ends without closing the display gets its windows
    // destroyed and SDL quit before the process goes.
    static const bool hooked = std::atexit(CloseAtExit) == 0;
    (void)hooked;
    return true;
}

void Close() {
    Sdl2State& state = State();
    std::lock_guard<std::mutex> life(state.lifecycle);
    if (state.thread.joinable())
        StopDisplayThread();
}

void CloseAtExit() {
    Close();
}

void ScreenSize(int* width, int* height) {
    int w = 0, h = 0;
    RunOnDisplayThread([&] {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            w = mode.w;
            h = mode.h;
        }
    });
    *width = w;
    *height = h;
}

bool ShowWindow(uint64_t window, const char* title, int x, int y, int client_width,
                int client_height) {
    bool shown = false;
    RunOnDisplayThread([&] {
        if (FindWindow(window) != nullptr) {
            shown = true;
            return;
        }
        SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, client_width,
                                           client_height, SDL_WINDOW_SHOWN);
        if (sdl == nullptr)
            return;
        Sdl2Window w;
        w.id = window;
        w.window = sdl;
        w.x_window = XWindowOf(sdl);
        try {
            auto slot = std::make_unique<Slot>();
            slot->id = window;
            State().windows.push_back(std::move(w));
            std::lock_guard<std::mutex> lock(State().mutex);
            State().slots.push_back(std::move(slot));
        } catch (const std::bad_alloc&) {
            // No memory to keep the window: it is not shown, and nothing
            // is thrown on the display thread.
            if (!State().windows.empty() && State().windows.back().window == sdl)
                State().windows.pop_back();
            SDL_DestroyWindow(sdl);
            return;
        }
        shown = true;
    });
    return shown;
}

void HideWindow(uint64_t window) {
    RunOnDisplayThread([&] {
        Sdl2State& state = State();
        Frame shown;
        for (auto it = state.windows.begin(); it != state.windows.end(); ++it) {
            if (it->id != window)
                continue;
            ForgetXWindow(it->x_window);
            SDL_DestroyWindow(it->window);
            shown = std::move(it->shown);
            state.windows.erase(it);
            break;
        }
        if (state.focused == window)
            state.focused = 0;
        if (state.pointer_window == window) {
            state.pointer_window = 0;
            state.buttons_held = 0;
        }
        if (state.capture_window == window)
            state.capture_window = 0;
        std::lock_guard<std::mutex> lock(state.mutex);
        PoolLocked(shown);
        for (auto it = state.slots.begin(); it != state.slots.end(); ++it) {
            if ((*it)->id != window)
                continue;
            PoolLocked((*it)->newest);
            PoolLocked((*it)->spare);
            state.slots.erase(it);
            break;
        }
    });
}

void UpdateWindow(uint64_t window, const char* title, int x, int y, int client_width,
                  int client_height) {
    RunOnDisplayThread([&] {
        Sdl2Window* w = FindWindow(window);
        if (w == nullptr)
            return;
        SDL_SetWindowTitle(w->window, title != nullptr ? title : "");
        int old_width = 0, old_height = 0;
        SDL_GetWindowSize(w->window, &old_width, &old_height);
        if (old_width != client_width || old_height != client_height) {
            NoteSetByProgram(w->sizes_set, client_width, client_height);
            SDL_SetWindowSize(w->window, client_width, client_height);
            // The frames of the old size are not shown.
            w->shown.width = w->shown.height = 0;
            std::lock_guard<std::mutex> lock(State().mutex);
            if (Slot* slot = FindSlotLocked(window)) {
                slot->fresh = false;
                slot->shown = slot->copies;
            }
        }
        int old_x = 0, old_y = 0;
        SDL_GetWindowPosition(w->window, &old_x, &old_y);
        if (old_x != x || old_y != y) {
            NoteSetByProgram(w->places_set, x, y);
            SDL_SetWindowPosition(w->window, x, y);
        }
    });
}

SDL_SystemCursor SystemCursorOf(PointerShape shape) {
    switch (shape) {
        case PointerShape::kIBeam:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case PointerShape::kWait:
            return SDL_SYSTEM_CURSOR_WAIT;
        case PointerShape::kCross:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case PointerShape::kArrowAndWait:
            return SDL_SYSTEM_CURSOR_WAITARROW;
        case PointerShape::kSizeNwse:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case PointerShape::kSizeNesw:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case PointerShape::kSizeWe:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case PointerShape::kSizeNs:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case PointerShape::kSizeAll:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case PointerShape::kNo:
            return SDL_SYSTEM_CURSOR_NO;
        case PointerShape::kHand:
            return SDL_SYSTEM_CURSOR_HAND;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// SDL's system cursors, each made once.
void SetCursor(PointerShape shape) {
    RunOnDisplayThread([shape] {
        if (shape == PointerShape::kHidden) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        const SDL_SystemCursor id = SystemCursorOf(shape);
        SDL_Cursor*& cursor = State().cursors[id];
        if (cursor == nullptr)
            cursor = SDL_CreateSystemCursor(id);
        if (cursor != nullptr)
            SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    });
}

// The pointer is followed for the captured window wherever it goes; SDL's
// own capture, where it can have it, keeps reports coming as well.
void SetCapture(uint64_t window) {
    RunOnDisplayThread([window] {
        Sdl2State& state = State();
        state.capture_window = FindWindow(window) != nullptr ? window : 0;
        SDL_CaptureMouse(state.capture_window != 0 ? SDL_TRUE : SDL_FALSE);
        if (state.capture_window != 0)
            SDL_GetGlobalMouseState(&state.last_x, &state.last_y);
    });
    WakeDisplayThread();
}

void SetState(uint64_t window, DisplayEvent::Kind kind) {
    RunOnDisplayThread([window, kind] {
        Sdl2Window* w = FindWindow(window);
        if (w == nullptr)
            return;
        if (kind == DisplayEvent::Kind::kMinimized)
            SDL_MinimizeWindow(w->window);
        else if (kind == DisplayEvent::Kind::kMaximized)
            SDL_MaximizeWindow(w->window);
        else
            SDL_RestoreWindow(w->window);
    });
}

void SetResizable(uint64_t window, bool resizable) {
    RunOnDisplayThread([window, resizable] {
        if (Sdl2Window* w = FindWindow(window))
            SDL_SetWindowResizable(w->window, resizable ? SDL_TRUE : SDL_FALSE);
    });
}

void Present(uint64_t window, const uint32_t* pixels, int width, int height, int stride) {
    std::unique_lock<std::mutex> lock(State().mutex);
    if (Slot* slot = FindSlotLocked(window))
        CopyLocked(lock, *slot, pixels, width, height, stride);
}

bool PollEvent(DisplayEvent* event) {
    Sdl2State& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.translated.empty())
        return false;
    *event = state.translated.front();
    state.translated.pop_front();
    return true;
}

// Modal: SDL runs the box's own loop on the display thread, and the caller
// waits until it is dismissed. 0 when no box can be shown.
int MessageBox(const MessageBoxSpec& box) {
    int answer = 0;
    RunOnDisplayThread([&] { answer = ShowBox(box); });
    return answer;
}

void Wait(int timeout_ms) {
    Sdl2State& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    const auto ready = [&] { return state.woken || !state.translated.empty(); };
    if (timeout_ms < 0)
        state.events.wait(lock, ready);
    else
        state.events.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
    state.woken = false;
}

void Wake() {
    Sdl2State& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.woken = true;
    }
    state.events.notify_all();
}

}  // namespace
}  // namespace sdl2

namespace testing {

void FlushSdl2Display() {
    using namespace sdl2;
    Sdl2State& state = State();
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.running)
            return;
        std::vector<std::pair<uint64_t, uint64_t>> wanted;
        for (const std::unique_ptr<Slot>& slot : state.slots)
            wanted.emplace_back(slot->id, slot->copies);
        state.done.wait(lock, [&] {
            if (!state.running)
                return true;
            for (const auto& [id, copies] : wanted) {
                const Slot* slot = FindSlotLocked(id);
                if (slot != nullptr && slot->shown < copies)
                    return false;
            }
            return true;
        });
    }
    RunOnDisplayThread([] { PumpEvents(); });
}

bool Sdl2DisplayThreadBlocksBrokenPipe() {
    bool blocked = false;
    const bool ran = sdl2::RunOnDisplayThread([&blocked] {
        sigset_t mask;
        sigemptyset(&mask);
        blocked =
            pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, SIGPIPE) == 1;
    });
    return ran && blocked;
}

}  // namespace testing

extern const DisplayBackend kSdl2Display;
const DisplayBackend kSdl2Display = {
    .open = sdl2::Open,
    .close = sdl2::Close,
    .screen_size = sdl2::ScreenSize,
    .show_window = sdl2::ShowWindow,
    .hide_window = sdl2::HideWindow,
    .update_window = sdl2::UpdateWindow,
    .present = sdl2::Present,
    .poll_event = sdl2::PollEvent,
    .message_box = sdl2::MessageBox,
    .wait = sdl2::Wait,
    .wake = sdl2::Wake,
    .set_cursor = sdl2::SetCursor,
    .set_capture = sdl2::SetCapture,
    .set_state = sdl2::SetState,
    .set_resizable = sdl2::SetResizable,
};

}  // namespace brindle::platform
