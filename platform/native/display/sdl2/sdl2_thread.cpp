// The SDL2 display thread: it initialises and quits SDL, runs the jobs the
// program's threads post, pumps and translates the X server's events and
// presents the frames. Between those it sleeps in poll() on the X server's
// socket and on an eventfd that jobs and new frames write to, so an idle
// display costs nothing.
//
// A lost X connection (the server ends, or kills this client): Xlib calls
// its I/O error handler, which must not return (Xlib would end the process
// from this thread). Ours stops taking jobs, lets every waiting poster go,
// asks every window to close, and parks the thread for good; the program
// then ends as its windows' close handling decides, and closing the display
// leaves the parked thread alone.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/native/display/sdl2/sdl2_display.h"

namespace brindle::platform::sdl2 {
namespace {

constexpr int kStartAttempts = 3;
constexpr Uint32 kStartRetryMs = 200;
// How often a display without a socket to watch (not X11) is pumped.
constexpr int kPumpWithoutSocketMs = 10;
// How often one turn of the loop shows exposed windows again.
constexpr int kExposureRounds = 3;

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

// Initialises SDL's video on the display thread; false when it shows nothing.
bool StartSdl() {
    // The software surface path: exact pixels, no GL context needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A close request is reported per window; SDL_QUIT then comes only from
    // the session.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGINT and SIGTERM are the program's entry's to handle, the same on
    // every display.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Alt+F4 reaches the program as keys, which close it through
    // DefWindowProcA as on Win32.
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    // A display that is named but does not answer at once (an X server still
    // starting, or busy with a burst of clients) gets a few more tries
    // before the program is told there is none.
    const bool display_named = std::getenv("DISPLAY") != nullptr;
    const int attempts = display_named ? kStartAttempts : 1;
    // While that X server is not yet answering, SDL would try its other
    // drivers in turn, and Wayland's client library prints an error of its
    // own when there is no Wayland session. With an X display named, no
    // Wayland one and no driver chosen by the user, only X is tried.
    if (display_named && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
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
    if (w.window != nullptr) {
        ForgetXWindow(w.x_window);
        SDL_DestroyWindow(w.window);
    }
    w.window = nullptr;
}

void DeliverXErrors();
void ForgetXConnection();

// Destroys the windows and quits SDL: the display thread's last SDL calls.
void StopSdl() {
    for (SDL_Cursor*& cursor : State().cursors) {
        if (cursor != nullptr)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    State().buttons_held = 0;
    State().pointer_window = State().capture_window = 0;
    for (Sdl2Window& w : State().windows)
        DestroySdlWindow(w);
    State().windows.clear();
    DeliverXErrors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    ForgetXConnection();
}

// The lost connection ----------------------------------------------------

[[noreturn]] void Park() {
    for (;;)
        pause();
}

#if defined(SDL_VIDEO_DRIVER_X11)
using IOErrorHandler = int (*)(Display*);

// SDL's connection, and the handler ours replaced, for other connections.
Display* sdl_connection = nullptr;
IOErrorHandler replaced_handler = nullptr;

void Abandon(Job& job) {
    job.finished = true;
    job.abandoned = true;
}

int OnLostConnection(Display* display) {
    if (display != sdl_connection && replaced_handler != nullptr)
        return replaced_handler(display);
    Sdl2State& state = State();
    std::fprintf(stderr, "%s: lost the connection to the X display; closing the windows\n",
                 program_invocation_short_name);
    std::fflush(stderr);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.started = true;
        state.running = false;
        state.lost = true;
        // The posters' jobs will not run, and the one running now (this
        // handler may be inside it) never returns: let all their posters go.
        for (Job* job : state.running_jobs)
            Abandon(*job);
        for (Job* job : state.jobs)
            Abandon(*job);
        state.running_jobs.clear();
        state.jobs.clear();
        for (const Sdl2Window& w : state.windows)
            state.translated.push_back({DisplayEvent::Kind::kCloseRequest, w.id, 0, false, 0});
        state.woken = true;
    }
    state.done.notify_all();
    state.events.notify_all();
    Park();
}

// Another client destroying one of our X windows (`xdotool windowclose`)
// leaves the connection up, but SDL's next request for that window gets a
// BadWindow or BadDrawable error, and the handler SDL leaves in place ends
// the process. Ours makes the first such error a close request for the
// window, as the window manager's close would be. From then on it drops
// the errors that SDL's further requests about that window bring (its
// surface, its graphics context, its destruction when the program closes
// it, which come back after the window has left our list). Any other error
// goes to the handler it replaced.
using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler replaced_error_handler = nullptr;

// The X windows that went away, or that we destroyed, the newest kept over
// the oldest. Fixed in size: an error handler must not allocate.
constexpr size_t kGoneWindowsKept = 64;
unsigned long gone_windows[kGoneWindowsKept];
size_t gone_count = 0;

bool IsGone(unsigned long x_window) {
    const size_t kept = std::min(gone_count, kGoneWindowsKept);
    return std::find(gone_windows, gone_windows + kept, x_window) != gone_windows + kept;
}

void RememberGone(unsigned long x_window) {
    if (x_window != 0 && !IsGone(x_window))
        gone_windows[gone_count++ % kGoneWindowsKept] = x_window;
}

// Set once one of our windows went away under us; from then on, errors
// about resources SDL made for it are expected.
bool gone_under_us = false;

int PassOn(Display* display, XErrorEvent* error) {
    return replaced_error_handler != nullptr ? replaced_error_handler(display, error) : 0;
}

// Asks the program to close the window that went away under it.
void RequestClose(const Sdl2Window& w) {
    Sdl2State& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.translated.push_back({DisplayEvent::Kind::kCloseRequest, w.id, 0, false, 0});
    }
    state.events.notify_all();
}

int OnXError(Display* display, XErrorEvent* error) {
    if (display != sdl_connection)
        return PassOn(display, error);
    if (IsGone(error->resourceid))
        return 0;
    const bool about_a_window = error->error_code == BadWindow || error->error_code == BadDrawable;
    const std::vector<Sdl2Window>& windows = State().windows;
    const auto ours = std::find_if(windows.begin(), windows.end(), [&](const Sdl2Window& w) {
        return w.x_window != 0 && w.x_window == error->resourceid;
    });
    if (about_a_window && ours != windows.end()) {
        gone_under_us = true;
        RememberGone(ours->x_window);
        RequestClose(*ours);
        return 0;
    }
    return gone_under_us ? 0 : PassOn(display, error);
}

using Sync = int (*)(Display*, int);
Sync sync_connection = nullptr;

// SDL gives Xlib back the handler it found before it closes the
// connection, and closing reads the errors still on their way: they are
// read here first, while ours is in place.
void DeliverXErrors() {
    if (sdl_connection != nullptr && sync_connection != nullptr)
        sync_connection(sdl_connection, 0);
}

// After SDL has closed the connection: a later one starts afresh, and may
// hand out the same window ids.
void ForgetXConnection() {
    sdl_connection = nullptr;
    sync_connection = nullptr;
    gone_under_us = false;
    gone_count = 0;
}

// Finds the X server's socket and puts our handlers in place of Xlib's and
// SDL's, through the Xlib that SDL loaded. -1 when the display is not X11.
int WatchXConnection() {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
        return -1;
    // SDL hands out its X connection only for a window.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (SDL_GetWindowWMInfo(probe, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    SDL_DestroyWindow(probe);
    if (display == nullptr)
        return -1;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return -1;
    using SetHandler = IOErrorHandler (*)(IOErrorHandler);
    using ConnectionNumber = int (*)(Display*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    auto set_error_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    auto connection = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
    const int fd = set_handler != nullptr && connection != nullptr ? connection(display) : -1;
    if (fd >= 0) {
        sdl_connection = display;
        const IOErrorHandler previous = set_handler(OnLostConnection);
        if (previous != OnLostConnection)
            replaced_handler = previous;
        sync_connection = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
        if (set_error_handler != nullptr) {
            const ErrorHandler previous_error = set_error_handler(OnXError);
            if (previous_error != OnXError)
                replaced_error_handler = previous_error;
        }
    }
    dlclose(xlib);  // SDL keeps its own reference
    return fd;
}
#else
int WatchXConnection() {
    return -1;
}

void DeliverXErrors() {}
void ForgetXConnection() {}
#endif

// The loop ----------------------------------------------------------------

// Sleeps until the X server sends something or a job or frame writes the
// eventfd, or `timeout_ms` passes (-1: no limit); without a socket to
// watch, for a pump's interval at most.
void Sleep(int timeout_ms) {
    Sdl2State& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stop || !state.jobs.empty())
            return;
    }
    if (state.connection_fd < 0)
        timeout_ms =
            timeout_ms < 0 ? kPumpWithoutSocketMs : std::min(timeout_ms, kPumpWithoutSocketMs);
    pollfd fds[2] = {{state.wake_fd, POLLIN, 0}, {state.connection_fd, POLLIN, 0}};
    const nfds_t count = state.connection_fd >= 0 ? 2 : 1;
    if (poll(fds, count, timeout_ms) > 0 && (fds[0].revents & POLLIN) != 0) {
        uint64_t wakes = 0;
        (void)!read(state.wake_fd, &wakes, sizeof wakes);
    }
}

// Runs the posted jobs; true when the thread is to end.
bool RunJobs() {
    Sdl2State& state = State();
    std::vector<Job*> jobs;
    bool stop = false;
    {
        // The jobs stay listed while they run, so that a lost connection in
        // the middle of one still lets its poster go.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.running_jobs.assign(state.jobs.begin(), state.jobs.end());
        jobs = state.running_jobs;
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
        state.running_jobs.clear();
    }
    state.done.notify_all();
    return stop;
}

void Loop() {
    // Jobs posted before `stop` are run before SDL quits, and none can be
    // posted after it. Events that Xlib read during the jobs or the
    // presentation wait in its queue, not on the socket: the pump comes
    // last before sleeping.
    while (!RunJobs()) {
        // A window the pump finds exposed is shown again before the thread
        // sleeps; showing it can let Xlib read more events, so the pump
        // comes again after. A few rounds at most: an exposure that keeps
        // coming waits for the next wake-up.
        for (int round = 0; round < kExposureRounds; ++round) {
            PresentAllFresh();
            PumpEvents();
            if (!AnyWindowExposed())
                break;
        }
        // A pointer followed outside the windows is looked at again soon.
        Sleep(FollowingPointer() ? kFollowPointerMs : -1);
    }
}

// Xlib writes to the X server's socket from this thread. When the server is
// gone, such a write raises SIGPIPE on the writing thread, whose default
// action ends the process before Xlib can see EPIPE and call the handler
// that closes the windows. Blocked here, the write fails with EPIPE instead,
// and the process-wide disposition, the program's to choose, stays as it is.
void BlockBrokenPipeSignal() {
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
}

void DisplayThreadMain() {
    Sdl2State& state = State();
    BlockBrokenPipeSignal();
    const bool up = StartSdl();
    state.connection_fd = up ? WatchXConnection() : -1;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.display_thread = std::this_thread::get_id();
        state.started = true;
        state.running = up;
    }
    state.done.notify_all();
    if (up) {
        Loop();
        StopSdl();
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.finished = true;
    }
    state.done.notify_all();
}

// Waits until the display thread has finished, or has parked for good on a
// lost connection (then it is let go: it never ends).
void EndDisplayThread() {
    Sdl2State& state = State();
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.done.wait(lock, [&] { return state.finished || state.lost; });
        if (!state.finished) {
            lock.unlock();
            state.thread.detach();
            return;
        }
    }
    state.thread.join();
}

}  // namespace

Sdl2State& State() {
    static Sdl2State* const state = new Sdl2State;
    return *state;
}

Sdl2Window* FindWindow(uint64_t id) {
    for (Sdl2Window& w : State().windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

void PumpEvents() {
    Sdl2State& state = State();
    SDL_PumpEvents();
    std::vector<DisplayEvent> translated;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        Translate(e, &translated);
    FollowPointer(&translated);
    if (translated.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.translated.insert(state.translated.end(), translated.begin(), translated.end());
    }
    state.events.notify_all();
}

void ForgetXWindow(unsigned long x_window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    RememberGone(x_window);
#else
    (void)x_window;
#endif
}

unsigned long XWindowOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
#else
    (void)window;
#endif
    return 0;
}

void WakeDisplayThread() {
    const uint64_t one = 1;
    (void)!write(State().wake_fd, &one, sizeof one);
}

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
    WakeDisplayThread();
    state.done.wait(lock, [&] { return job.finished; });
    return !job.abandoned;
}

bool StartDisplayThread() {
    Sdl2State& state = State();
    if (state.wake_fd < 0)
        state.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.wake_fd < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.lost)
            return false;  // SDL still holds the dead connection
        state.started = false;
        state.running = false;
        state.stop = false;
        state.finished = false;
        state.woken = false;
        state.translated.clear();
        state.slots.clear();
    }
    try {
        state.thread = std::thread(DisplayThreadMain);
    } catch (const std::system_error&) {
        return false;  // no thread to be had: no display, as for no X server
    }
    bool up = false;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.done.wait(lock, [&] { return state.started; });
        up = state.running;
    }
    if (!up)
        EndDisplayThread();
    return up;
}

void StopDisplayThread() {
    Sdl2State& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Xlib ends the process from the display thread when it has no
        // handler of ours; that thread cannot wait for itself.
        if (state.display_thread == std::this_thread::get_id())
            return;
        state.stop = true;
        state.running = false;
        state.woken = true;
    }
    WakeDisplayThread();
    state.events.notify_all();
    EndDisplayThread();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.translated.clear();
        state.slots.clear();
        state.pool.clear();
        state.started = false;
        state.display_thread = {};
    }
    state.done.notify_all();
}

}  // namespace brindle::platform::sdl2
