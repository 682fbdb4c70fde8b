// The SDL2 display backend: top-level windows of our Win32 implementation
// appear as real SDL windows.
//
// What it does: one SDL window per shown top-level window, with its title and
// its client size (not resizable); the client pixels shown through the
// window's software surface at the display's pace (at most one presentation
// per window every kPresentIntervalMs, the newest pixels always shown in the
// end); the window manager's close request, SIGINT and SIGTERM (SDL_QUIT)
// and the keyboard reported as DisplayEvents with Win32 virtual-key codes,
// the X server asked about once a millisecond; modal message boxes.
// With no display (SDL would fall back to an invisible driver) `open` fails.
// What it does not: mouse input, text input, non-top-level windows.
//
// Threads: all SDL work happens on one display thread, which `open` starts
// and `close` joins. It initialises and quits SDL, creates, changes and
// destroys the windows, pumps and translates the events, presents and runs
// the message boxes. The table's operations, called on the program's
// threads, reach it through a mailbox guarded by one mutex: show, hide and
// update_window, screen_size and message_box post a request and wait until
// the display thread has carried it out; `present` only copies pixels into
// the backend's own frame buffers; `poll_event` takes the events the display
// thread has already translated (and copies pixels held back, see below),
// and never waits for it. So neither the conversion into the window's
// surface nor the X server's round trips hold up the program's loop.
//
// Pixel lifetime: `present` copies the pixels it is given, at most once per
// kPresentIntervalMs per window. Pixels given sooner after a copy are kept
// as a pointer, not copied, and are copied by a later `present` or
// `poll_event` once the interval has passed; the core's loop polls between
// its passes, so the newest pixels are copied even when no more come. The
// core's client buffer of a window stays valid while the window is shown and
// its size is unchanged; `update_window` and `hide_window` drop the kept
// pointer. The display thread shows the newest copy at its own pace, from a
// buffer of its own, and shows it again when the window is exposed.
//
// Contents: the constants, Frame and its pool, Slot (the mailbox's side of
// a window), Sdl2Window (the display thread's side), Sdl2State (the one
// state struct), the key mapping and event translation, the display thread
// (start-up, events, presentation, its loop), the requests posted to it, the
// copying side of present, the backend operations and table,
// FlushSdl2Display, the LeakSanitizer hook, Sdl2Display().
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/native/display.h"
#include "platform/native/display_sdl2.h"

namespace brindle::platform {
namespace {

// About one frame of a 60 Hz display: presenting (or copying pixels for a
// presentation) more often shows nothing more.
constexpr uint64_t kPresentIntervalMs = 16;

// How long the display thread sleeps between two looks at the X server when
// no request wakes it sooner: input matters no faster than this.
constexpr std::chrono::milliseconds kPumpInterval{1};

// Win32 values this backend produces; ours to declare, with their documented
// values, so the file depends on no Win32 header.
constexpr uint32_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                   kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B, kVkSpace = 0x20,
                   kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkF1 = 0x70;
constexpr unsigned kMbTypeMask = 0x0F, kMbIconMask = 0xF0;
constexpr unsigned kMbOkCancel = 1, kMbAbortRetryIgnore = 2, kMbYesNoCancel = 3, kMbYesNo = 4,
                   kMbRetryCancel = 5;
constexpr unsigned kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30;
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6,
              kIdNo = 7;

uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// A copy of a window's client pixels (0x00RRGGBB), rows packed. A buffer is
// made uninitialised and kept when the frame is emptied, so a frame that is
// filled again costs the copy alone: no zeroing, no fresh pages.
struct Frame {
    std::unique_ptr<uint32_t[]> pixels;
    size_t capacity = 0;        // Pixels the buffer holds
    int width = 0, height = 0;  // 0 x 0: nothing to show

    bool empty() const { return width == 0 || height == 0; }
    void Resize(int new_width, int new_height) {
        const size_t needed = static_cast<size_t>(new_width) * static_cast<size_t>(new_height);
        if (needed > capacity) {
            pixels = std::make_unique_for_overwrite<uint32_t[]>(needed);
            capacity = needed;
        }
        width = new_width;
        height = new_height;
    }
};

// Buffers of hidden windows kept for the next window: a program that shows
// one window after another (a benchmark's runs, say) does not make and fault
// in new ones each time. Three go round per window.
constexpr size_t kPooledFrames = 3;

// The mailbox's side of one shown window: the frames on their way from the
// program's threads to the display thread. Three buffers go round: `spare`
// is filled by a copy outside the lock and then swapped with `newest`; the
// display thread swaps `newest` with the frame it shows.
struct Slot {
    uint64_t id = 0;  // the core's window id
    Frame newest;
    bool fresh = false;  // `newest` holds pixels the display thread has not taken
    Frame spare;
    // Pixels given within the interval after the last copy: the core's
    // buffer, not owned, copied once the interval has passed.
    const uint32_t* held = nullptr;
    int held_width = 0, held_height = 0, held_stride = 0;
    uint64_t last_copy_ms = 0;
    // Frames put into `newest` so far, and how many of them the display
    // thread has dealt with (shown, or dropped for a size change); for
    // FlushSdl2Display.
    uint64_t copies = 0;
    uint64_t shown = 0;
};

// A request for the display thread; its poster waits until `finished`.
struct Job {
    const std::function<void()>* work = nullptr;
    bool finished = false;
};

// The display thread's side of one shown window.
struct Sdl2Window {
    uint64_t id = 0;  // the core's window id
    SDL_Window* window = nullptr;
    Frame shown;           // the pixels on screen, or going there
    bool pending = false;  // shown pixels to present again (the window was exposed)
    uint64_t last_present_ms = 0;
};

struct Sdl2State {
    // Open and close, one at a time; `thread` is touched only under it.
    std::mutex lifecycle;
    std::thread thread;

    // The mailbox: everything below up to `windows` is guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable wake;  // the display thread waits here for requests
    std::condition_variable done;  // posters wait here for the display thread
    std::thread::id display_thread;
    bool started = false;  // the display thread has its SDL_Init result
    bool running = false;  // SDL is up and requests are taken
    bool stop = false;     // the display thread is to quit SDL and end
    std::deque<Job*> jobs;
    std::deque<DisplayEvent> events;  // translated, oldest first
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Frame> pool;  // at most kPooledFrames

    // The display thread's own: no lock.
    std::vector<Sdl2Window> windows;
    std::vector<DisplayEvent> translated;
};

// Never destroyed, so that no static destructor at exit can pull the state
// away from the display thread or from the exit hook that stops it.
Sdl2State& State() {
    static Sdl2State* const state = new Sdl2State;
    return *state;
}

Slot* FindSlotLocked(uint64_t id) {
    for (const std::unique_ptr<Slot>& slot : State().slots) {
        if (slot->id == id)
            return slot.get();
    }
    return nullptr;
}

// The display thread's window with the core's id `id`.
Sdl2Window* FindWindow(uint64_t id) {
    for (Sdl2Window& w : State().windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

// The window an SDL event belongs to. Key events can come with no window
// when no window manager hands out the focus; they then go to the first
// shown window, the only one Brindle has.
Sdl2Window* FindBySdlId(uint32_t sdl_id) {
    Sdl2State& state = State();
    for (Sdl2Window& w : state.windows) {
        if (SDL_GetWindowID(w.window) == sdl_id)
            return &w;
    }
    return state.windows.empty() ? nullptr : &state.windows.front();
}

// SDL keycode to Win32 virtual-key code; 0 for keys the program has no use
// for. Letters map to their capitals and digits to themselves, as on Win32.
uint32_t VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return kVkF1 + static_cast<uint32_t>(key - SDLK_F1);
    switch (key) {
        case SDLK_LEFT:
            return kVkLeft;
        case SDLK_UP:
            return kVkUp;
        case SDLK_RIGHT:
            return kVkRight;
        case SDLK_DOWN:
            return kVkDown;
        case SDLK_ESCAPE:
            return kVkEscape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kVkReturn;
        case SDLK_SPACE:
            return kVkSpace;
        case SDLK_TAB:
            return kVkTab;
        case SDLK_BACKSPACE:
            return kVkBack;
        case SDLK_LALT:
        case SDLK_RALT:
            return kVkMenu;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return kVkControl;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return kVkShift;
        default:
            return 0;
    }
}

// Translates one SDL event on the display thread; false for events that are
// not reported.
bool Translate(const SDL_Event& e, DisplayEvent* out) {
    Sdl2State& state = State();
    switch (e.type) {
        case SDL_QUIT: {
            // Only from a signal (SIGINT, SIGTERM): the last window closing
            // does not make one (see StartSdl). Closing the window ends the
            // program as the user's close would.
            if (state.windows.empty())
                return false;
            *out = {DisplayEvent::Kind::kCloseRequest, state.windows.front().id, 0, false, 0};
            return true;
        }
        case SDL_WINDOWEVENT: {
            Sdl2Window* w = FindBySdlId(e.window.windowID);
            if (w == nullptr)
                return false;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                w->pending = true;  // shown again at the next due presentation
                return false;
            }
            if (e.window.event != SDL_WINDOWEVENT_CLOSE)
                return false;
            *out = {DisplayEvent::Kind::kCloseRequest, w->id, 0, false, 0};
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            uint32_t vk = VirtualKeyOf(e.key.keysym.sym);
            Sdl2Window* w = FindBySdlId(e.key.windowID);
            if (vk == 0 || w == nullptr)
                return false;
            auto kind =
                e.type == SDL_KEYDOWN ? DisplayEvent::Kind::kKeyDown : DisplayEvent::Kind::kKeyUp;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            *out = {kind, w->id, vk, alt, e.key.repeat != 0 ? 1u : 0u};
            return true;
        }
        default:
            return false;
    }
}

// SDL falls back to its invisible "offscreen" or "dummy" driver when there is
// no display at all. A program that asked for real windows must then fail
// rather than run unseen, unless the user chose such a driver by name.
bool ShowsOnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return false;
    const bool invisible =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return !invisible || (requested != nullptr && std::strcmp(requested, driver) == 0);
}

// The display thread ------------------------------------------------------

constexpr int kStartAttempts = 3;
constexpr Uint32 kStartRetryMs = 200;

// Initialises SDL's video on the display thread; false when it shows nothing.
bool StartSdl() {
    // The software surface path: exact pixels, no GL context needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A close request is reported per window; SDL_QUIT then comes only from
    // signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Alt+F4 reaches the program as keys, which close it through
    // DefWindowProcA as on Win32.
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    // A display that is named but does not answer at once (an X server still
    // starting, or busy with a burst of clients) gets a few more tries
    // before the program is told there is none.
    const bool display_named = std::getenv("DISPLAY") != nullptr;
    const int attempts = display_named ? kStartAttempts : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (ShowsOnScreen())
                return true;
            SDL_Quit();
        }
        if (attempt < attempts)
            SDL_Delay(kStartRetryMs);
    }
    return false;
}

void DestroySdlWindow(Sdl2Window& w) {
    if (w.window != nullptr)
        SDL_DestroyWindow(w.window);
    w.window = nullptr;
}

// Destroys the windows and quits SDL: the display thread's last SDL calls.
void StopSdl() {
    for (Sdl2Window& w : State().windows)
        DestroySdlWindow(w);
    State().windows.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// Asks the X server for its events and queues the translated ones for
// poll_event. SIGINT and SIGTERM become SDL_QUIT here too: SDL's handlers
// only note the signal, and the pump turns it into the event.
void PumpEvents() {
    Sdl2State& state = State();
    SDL_PumpEvents();
    state.translated.clear();
    SDL_Event e;
    DisplayEvent event;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (Translate(e, &event))
            state.translated.push_back(event);
    }
    if (state.translated.empty())
        return;
    std::lock_guard<std::mutex> lock(state.mutex);
    state.events.insert(state.events.end(), state.translated.begin(), state.translated.end());
}

// Converts the window's shown pixels into its surface and shows it.
void PresentNow(Sdl2Window& w, uint64_t now) {
    w.pending = false;
    w.last_present_ms = now;
    if (w.shown.empty())
        return;
    SDL_Surface* target = SDL_GetWindowSurface(w.window);
    if (target == nullptr)
        return;
    // The surface can lag behind a size change; copy what both hold.
    const int width = std::min(w.shown.width, target->w);
    const int height = std::min(w.shown.height, target->h);
    if (SDL_LockSurface(target) != 0)
        return;
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, w.shown.pixels.get(),
                      w.shown.width * 4, target->format->format, target->pixels, target->pitch);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(w.window);
}

// Shows, for each window whose interval has passed, the newest frame it was
// given, or its shown frame again when it was exposed.
void PresentAllDue() {
    Sdl2State& state = State();
    const uint64_t now = NowMs();
    for (Sdl2Window& w : state.windows) {
        if (now - w.last_present_ms < kPresentIntervalMs)
            continue;
        bool fresh = false;
        uint64_t taken = 0;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            Slot* slot = FindSlotLocked(w.id);
            if (slot != nullptr && slot->fresh) {
                std::swap(slot->newest, w.shown);
                slot->fresh = false;
                fresh = true;
                taken = slot->copies;
            }
        }
        if (!fresh && !w.pending)
            continue;
        PresentNow(w, now);
        if (!fresh)
            continue;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (Slot* slot = FindSlotLocked(w.id))
                slot->shown = std::max(slot->shown, taken);
        }
        state.done.notify_all();
    }
}

// Carries out the posted requests; true when the thread is to end.
bool RunRequests() {
    Sdl2State& state = State();
    std::vector<Job*> jobs;
    bool stop = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.wake.wait_for(lock, kPumpInterval, [&] { return state.stop || !state.jobs.empty(); });
        jobs.assign(state.jobs.begin(), state.jobs.end());
        state.jobs.clear();
        stop = state.stop;
    }
    if (jobs.empty())
        return stop;
    for (Job* job : jobs)
        (*job->work)();
    {
        // A job lives on its poster's stack: untouched once it is finished.
        std::lock_guard<std::mutex> lock(state.mutex);
        for (Job* job : jobs)
            job->finished = true;
    }
    state.done.notify_all();
    return stop;
}

void DisplayThreadMain() {
    Sdl2State& state = State();
    const bool up = StartSdl();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.display_thread = std::this_thread::get_id();
        state.started = true;
        state.running = up;
    }
    state.done.notify_all();
    if (!up)
        return;
    // Requests posted before `stop` are carried out before SDL quits, and
    // none can be posted after it.
    while (!RunRequests()) {
        PumpEvents();
        PresentAllDue();
    }
    StopSdl();
}

// Runs `work` on the display thread and waits until it has run. False, with
// nothing run, when the display is not open.
bool RunOnDisplayThread(const std::function<void()>& work) {
    Sdl2State& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running)
        return false;
    if (state.display_thread == std::this_thread::get_id()) {
        lock.unlock();
        work();
        return true;
    }
    Job job;
    job.work = &work;
    state.jobs.push_back(&job);
    state.wake.notify_one();
    state.done.wait(lock, [&] { return job.finished; });
    return true;
}

// The copying side of present ----------------------------------------------

// A copy of pixels into a slot's spare frame, begun under the lock.
struct Copy {
    uint64_t window = 0;
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    Frame frame;
};

// With the lock held: takes the slot's spare frame for a copy made now.
Copy BeginCopyLocked(Slot& slot, const uint32_t* pixels, int width, int height, int stride,
                     uint64_t now) {
    Copy copy;
    copy.window = slot.id;
    copy.pixels = pixels;
    copy.width = width;
    copy.height = height;
    copy.stride = stride;
    copy.frame = std::exchange(slot.spare, Frame{});
    std::vector<Frame>& pool = State().pool;
    if (copy.frame.capacity == 0 && !pool.empty()) {
        copy.frame = std::move(pool.back());
        pool.pop_back();
    }
    slot.held = nullptr;
    slot.last_copy_ms = now;
    return copy;
}

// Copies outside the lock, then makes the copy the slot's newest frame.
void FinishCopy(Copy& copy) {
    Frame& frame = copy.frame;
    frame.Resize(copy.width, copy.height);
    for (int y = 0; y < copy.height; ++y) {
        std::memcpy(frame.pixels.get() + static_cast<size_t>(y) * copy.width,
                    copy.pixels + static_cast<size_t>(y) * copy.stride,
                    static_cast<size_t>(copy.width) * sizeof(uint32_t));
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    Slot* slot = FindSlotLocked(copy.window);
    if (slot == nullptr)
        return;  // hidden meanwhile
    std::swap(slot->newest, frame);
    slot->fresh = true;
    ++slot->copies;
    slot->spare = std::move(frame);
}

// The backend operations -------------------------------------------------

void CloseAtExit();

bool Open() {
    Sdl2State& state = State();
    std::lock_guard<std::mutex> life(state.lifecycle);
    if (state.thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.started = false;
        state.running = false;
        state.stop = false;
        state.events.clear();
        state.slots.clear();
    }
    state.thread = std::thread(DisplayThreadMain);
    bool up = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.done.wait(lock, [&] { return state.started; });
        up = state.running;
    }
    if (!up) {
        state.thread.join();
        return false;
    }
    // A program that ends without closing the display gets its windows
    // destroyed and SDL quit before the process goes.
    static const bool hooked = std::atexit(CloseAtExit) == 0;
    (void)hooked;
    return true;
}

void Close() {
    Sdl2State& state = State();
    std::lock_guard<std::mutex> life(state.lifecycle);
    if (!state.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.stop = true;
        state.running = false;
    }
    state.wake.notify_one();
    state.thread.join();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.events.clear();
        state.slots.clear();
        state.pool.clear();
        state.started = false;
    }
    state.done.notify_all();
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
        State().windows.push_back(std::move(w));
        auto slot = std::make_unique<Slot>();
        slot->id = window;
        std::lock_guard<std::mutex> lock(State().mutex);
        State().slots.push_back(std::move(slot));
        shown = true;
    });
    return shown;
}

// With the lock held: keeps a hidden window's buffer for the next window.
void PoolLocked(Frame& frame) {
    std::vector<Frame>& pool = State().pool;
    if (frame.capacity == 0 || pool.size() >= kPooledFrames)
        return;
    frame.width = frame.height = 0;
    pool.push_back(std::move(frame));
}

void HideWindow(uint64_t window) {
    RunOnDisplayThread([&] {
        Sdl2State& state = State();
        Frame shown;
        for (auto it = state.windows.begin(); it != state.windows.end(); ++it) {
            if (it->id != window)
                continue;
            DestroySdlWindow(*it);
            shown = std::move(it->shown);
            state.windows.erase(it);
            break;
        }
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
            SDL_SetWindowSize(w->window, client_width, client_height);
            // The core's buffer is remade for the new size: the kept pointer
            // goes, and so do the frames of the old size.
            w->shown.width = w->shown.height = 0;
            std::lock_guard<std::mutex> lock(State().mutex);
            if (Slot* slot = FindSlotLocked(window)) {
                slot->held = nullptr;
                slot->fresh = false;
                slot->shown = slot->copies;
            }
        }
        SDL_SetWindowPosition(w->window, x, y);
    });
}

void Present(uint64_t window, const uint32_t* pixels, int width, int height, int stride) {
    Sdl2State& state = State();
    Copy copy;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        Slot* slot = FindSlotLocked(window);
        if (slot == nullptr)
            return;
        if (pixels == nullptr || width <= 0 || height <= 0) {
            slot->held = nullptr;
            return;
        }
        const uint64_t now = NowMs();
        if (now - slot->last_copy_ms < kPresentIntervalMs) {
            slot->held = pixels;
            slot->held_width = width;
            slot->held_height = height;
            slot->held_stride = stride;
            return;
        }
        copy = BeginCopyLocked(*slot, pixels, width, height, stride, now);
    }
    FinishCopy(copy);
}

bool PollEvent(DisplayEvent* event) {
    Sdl2State& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running)
        return false;
    // The loop calls this between its passes, so pixels held back by the
    // copying pace are copied here once it allows, even when no more come.
    const uint64_t now = NowMs();
    for (const std::unique_ptr<Slot>& slot : state.slots) {
        if (slot->held == nullptr || now - slot->last_copy_ms < kPresentIntervalMs)
            continue;
        Copy copy = BeginCopyLocked(*slot, slot->held, slot->held_width, slot->held_height,
                                    slot->held_stride, now);
        lock.unlock();
        FinishCopy(copy);
        lock.lock();
        break;  // the slots may have changed meanwhile; others wait for the next call
    }
    if (state.events.empty())
        return false;
    *event = state.events.front();
    state.events.pop_front();
    return true;
}

// The buttons of each Win32 box type, in the order they are shown; the
// first is the default for Return, the last answers Escape.
struct ButtonSet {
    int count;
    int ids[3];
    const char* texts[3];
};

ButtonSet ButtonsOf(unsigned type) {
    switch (type & kMbTypeMask) {
        case kMbOkCancel:
            return {2, {kIdOk, kIdCancel}, {"OK", "Cancel"}};
        case kMbAbortRetryIgnore:
            return {3, {kIdAbort, kIdRetry, kIdIgnore}, {"Abort", "Retry", "Ignore"}};
        case kMbYesNoCancel:
            return {3, {kIdYes, kIdNo, kIdCancel}, {"Yes", "No", "Cancel"}};
        case kMbYesNo:
            return {2, {kIdYes, kIdNo}, {"Yes", "No"}};
        case kMbRetryCancel:
            return {2, {kIdRetry, kIdCancel}, {"Retry", "Cancel"}};
        default:
            return {1, {kIdOk}, {"OK"}};
    }
}

uint32_t IconFlagsOf(unsigned type) {
    switch (type & kMbIconMask) {
        case kMbIconError:
            return SDL_MESSAGEBOX_ERROR;
        case kMbIconWarning:
            return SDL_MESSAGEBOX_WARNING;
        case kMbIconQuestion:
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Modal: SDL runs the box's own loop on the display thread, and the caller
// waits until it is dismissed. Returns 0, as MessageBoxA does on failure,
// when no box can be shown.
int MessageBox(const char* text, const char* caption, unsigned type) {
    int answer = 0;
    RunOnDisplayThread([&] {
        ButtonSet set = ButtonsOf(type);
        SDL_MessageBoxButtonData buttons[3] = {};
        for (int i = 0; i < set.count; ++i) {
            buttons[i].buttonid = set.ids[i];
            buttons[i].text = set.texts[i];
        }
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons[set.count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        SDL_MessageBoxData data = {};
        data.flags = IconFlagsOf(type);
        data.window = State().windows.empty() ? nullptr : State().windows.front().window;
        data.title = caption != nullptr ? caption : "";
        data.message = text != nullptr ? text : "";
        data.numbuttons = set.count;
        data.buttons = buttons;
        int pressed = 0;
        if (SDL_ShowMessageBox(&data, &pressed) != 0)
            return;
        // Closing the box without a button counts as its Escape answer.
        answer = pressed > 0 ? pressed : set.ids[set.count - 1];
    });
    return answer;
}

const DisplayBackend kSdl2Display = {
    "sdl2",     Open,         Close,   ScreenSize, ShowWindow,
    HideWindow, UpdateWindow, Present, PollEvent,  MessageBox,
};

}  // namespace

void FlushSdl2Display() {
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

const DisplayBackend* Sdl2Display() {
    return &kSdl2Display;
}

}  // namespace brindle::platform
