// The SDL2 display backend's own header, shared by its files and by no one
// else: its one state struct and what each file offers the others.
//
// What the backend does: one SDL window per shown top-level window, as many
// at once as the program shows, each with its title and its client size
// (resizable for a thick frame); the client pixels shown through the window's software
// surface as soon as the core presents them (the core keeps the pace); the window
// manager's close requests, the keyboard (Win32 virtual-key codes), the
// mouse, the focus, and the user's resizing, moving, minimising and
// maximising reported as DisplayEvents; the cursor; modal message boxes.
// With no display (SDL would
// fall back to an invisible driver) `open` fails. A lost X connection closes
// the windows (each gets a close request) instead of ending the process.
// What it does not: text input, non-top-level windows.
//
// Threads: all SDL work happens on one display thread, which `open` starts
// and `close` joins (display_sdl2_thread.cpp). The table's operations
// (display_sdl2.cpp), called on the program's threads, reach it through a
// mailbox guarded by State().mutex: show, hide and update_window,
// screen_size and message_box post a job and wait until the display thread
// has run it; `present` only copies pixels into the backend's own frames
// (display_sdl2_frames.cpp); `poll_event` takes the events the display
// thread has already translated (display_sdl2_keys.cpp). The display thread
// sleeps until the X server, a job or a due frame needs it; a program thread
// in `wait` sleeps until the display thread has events for it.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/native/display/display.h"

namespace brindle::platform::sdl2 {

uint64_t NowMs();

// A copy of a window's client pixels (0x00RRGGBB), rows packed. A buffer is
// made uninitialised and kept when the frame is emptied, so a frame that is
// filled again costs the copy alone: no zeroing, no fresh pages.
struct Frame {
    std::unique_ptr<uint32_t[]> pixels;
    size_t capacity = 0;        // Pixels the buffer holds
    int width = 0, height = 0;  // 0 x 0: nothing to show

    bool empty() const { return width == 0 || height == 0; }
    void Resize(int new_width, int new_height);
};

// Buffers of hidden windows kept for the next window: a program that shows
// one window after another does not make and fault in new ones each time.
// Three go round per window.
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
    // Frames put into `newest` so far, and how many of them the display
    // thread has dealt with (shown, or dropped for a size change).
    uint64_t copies = 0;
    uint64_t shown = 0;
};

// A job for the display thread; its poster waits until `finished`.
struct Job {
    const std::function<void()>* work = nullptr;
    bool finished = false;
    bool abandoned = false;  // the display was lost before the work ended
};

// The display thread's side of one shown window.
struct Sdl2Window {
    uint64_t id = 0;  // the core's window id
    SDL_Window* window = nullptr;
    unsigned long x_window = 0;  // its X window, 0 when not on X
    Frame shown;                 // the pixels on screen, or going there
    bool pending = false;        // shown pixels to present again (the window was exposed)
    // Sizes and places the program gave the window whose SDL events are
    // still to come back: those are not the user's doing.
    std::vector<std::pair<int, int>> sizes_set;
    std::vector<std::pair<int, int>> places_set;
};

struct Sdl2State {
    // Open and close, one at a time; `thread` is touched only under it.
    std::mutex lifecycle;
    std::thread thread;

    // The mailbox: everything below up to `windows` is guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable done;    // posters wait here for the display thread
    std::condition_variable events;  // `wait` sleeps here for translated events
    std::thread::id display_thread;
    bool started = false;   // the display thread has its SDL_Init result
    bool running = false;   // SDL is up and jobs are taken
    bool stop = false;      // the display thread is to quit SDL and end
    bool finished = false;  // the display thread has quit SDL
    bool lost = false;      // the X connection is gone; the thread is parked
    bool woken = false;     // wake() came since the last wait
    std::deque<Job*> jobs;
    std::vector<Job*> running_jobs;       // taken by the display thread, not yet finished
    std::deque<DisplayEvent> translated;  // for poll_event, oldest first
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Frame> pool;  // at most kPooledFrames

    // Written only while no display thread runs: how it is woken.
    int wake_fd = -1;

    // The display thread's own: no lock.
    std::vector<Sdl2Window> windows;
    uint64_t focused = 0;    // the core's id of the window with the keyboard
    int connection_fd = -1;  // the X server's socket; -1: pump on a timer
    // The pointer while a button is held or the program captured it: the
    // window it reports to and where it was last reported (screen), so that
    // it is followed outside the window, where SDL reports nothing.
    uint32_t buttons_held = 0;  // SDL_BUTTON masks
    uint64_t pointer_window = 0;
    uint64_t capture_window = 0;
    int last_x = 0, last_y = 0;
    SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
};

// How often the pointer is looked at while it is followed outside a window.
constexpr int kFollowPointerMs = 10;

// Never destroyed, so that no static destructor at exit can pull the state
// away from the display thread or from the exit hook that stops it.
Sdl2State& State();

// display_sdl2_thread.cpp: the display thread.
bool StartDisplayThread();  // false: no display
void StopDisplayThread();
// Runs `work` on the display thread and waits until it has run. False when
// the display is not open (nothing run) or the X connection was lost before
// the work ended (it may have run in part).
bool RunOnDisplayThread(const std::function<void()>& work);
void WakeDisplayThread();                     // any thread
unsigned long XWindowOf(SDL_Window* window);  // display thread; 0 when not on X
// Before a window is destroyed: the X errors that its destruction may still
// bring (another client destroyed it first) are dropped. Display thread.
void ForgetXWindow(unsigned long x_window);
void PumpEvents();                    // display thread
Sdl2Window* FindWindow(uint64_t id);  // display thread

// display_sdl2_frames.cpp: the pixels' way to the screen.
Slot* FindSlotLocked(uint64_t id);
void PoolLocked(Frame& frame);
// Copies the pixels `present` was given into the window's slot. `lock` is
// held on entry and return.
void CopyLocked(std::unique_lock<std::mutex>& lock, Slot& slot, const uint32_t* pixels, int width,
                int height, int stride);
// Display thread: shows each window's newest frame, and shows an exposed
// window's pixels again.
void PresentAllFresh();
// Display thread: whether a window waits to be shown again after an exposure.
bool AnyWindowExposed();

// display_sdl2_keys.cpp: SDL events as DisplayEvents (display thread).
void Translate(const SDL_Event& e, std::vector<DisplayEvent>* out);
// While the pointer is followed: a move when it went somewhere else, and
// the release of buttons let go where no window saw it.
void FollowPointer(std::vector<DisplayEvent>* out);
bool FollowingPointer();
// A size or place the program set, whose event is not to be reported.
void NoteSetByProgram(std::vector<std::pair<int, int>>& set, int a, int b);

// display_sdl2_box.cpp: a modal box on the display thread; 0 when none can
// be shown.
int ShowBox(const MessageBoxSpec& box);

}  // namespace brindle::platform::sdl2
