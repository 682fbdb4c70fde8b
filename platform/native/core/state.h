// The inner state of our Win32 implementation, shared by its source files
// and by no one else.
//
// Contents: Kind and Object (what a handle names); HandleTable (checked,
// generation-stamped handles); WindowClass, Window, Dc, Bitmap,
// AcceleratorTable (the objects); MessageRing, SentMessage and Queue (a
// thread's messages); ThreadState and ThisThread (per-thread values: id,
// last error, queue); State and GetState (everything else, behind one mutex);
// the helpers the files share (lookups, window procedures, faults, display).
//
// Locking: one mutex guards the whole State. It is never held while a window
// procedure, an observer or the backend's message box runs, so they may make
// any call. Code that called out re-finds its objects by handle afterwards:
// the window may be gone.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <kelpie/win32_api.h>
#include "platform/native/core/hooks.h"
#include "platform/native/display/display.h"

namespace brindle::platform::native {

// ---------------------------------------------------------------------------
// Handles.

enum class Kind : uint8_t {
    kNone = 0,
    kWindow = 1,
    kDc = 2,
    kBitmap = 3,
    kAccelerator = 4,
    kIcon = 5,
    kCursor = 6,
    kBrush = 7,
};

struct Object {
    virtual ~Object() = default;
};

// A handle is (generation << 20) | (kind << 16) | index: 32 bits, as on
// Windows, so it survives a trip through a LONG. Freed slots wait in a FIFO
// and are reused only once kReuseDelay others are free, and each reuse bumps
// the generation, so a stale handle names nothing for a long time.
class HandleTable {
public:
    static constexpr uint32_t kMaxIndex = 0xFFFF;
    static constexpr size_t kReuseDelay = 1024;

    // 0 when the table is full.
    uintptr_t Add(Kind kind, std::unique_ptr<Object> object);
    Object* Find(uintptr_t handle, Kind kind) const;
    // Destroys the object; the handle is stale afterwards. Never allocates.
    void Remove(uintptr_t handle);
    // Removes every object of `kind` for which `remove(object)` holds;
    // never allocates, so destruction cannot run out of memory.
    template <typename Predicate>
    void RemoveIf(Kind kind, Predicate remove) {
        for (uint32_t i = 1; i < entries_.size(); ++i)
            if (entries_[i].kind == kind && remove(*entries_[i].object))
                Remove(Encode(i, kind, entries_[i].generation));
    }
    int Count(Kind kind) const;
    // Handles of every live object of `kind`, oldest slot first.
    std::vector<uintptr_t> All(Kind kind) const;

private:
    struct Entry {
        Kind kind = Kind::kNone;
        uint16_t generation = 0;
        std::unique_ptr<Object> object;
    };
    static constexpr size_t kKindCount = static_cast<size_t>(Kind::kBrush) + 1;

    static uintptr_t Encode(uint32_t index, Kind kind, uint16_t generation);
    // The freed slots, oldest first, in a ring at least as long as entries_
    // (grown in Add), so freeing a slot never allocates.
    void PushFree(uint32_t index);
    uint32_t PopFree();
    void GrowFreeRing();

    std::vector<Entry> entries_ = std::vector<Entry>(1);  // index 0 is never used
    std::vector<uint32_t> free_ring_;
    size_t free_head_ = 0;
    size_t free_count_ = 0;
    // Live objects per kind, kept with every Add and Remove: the GDI quota is
    // checked on every creation, and freed slots waiting for reuse make the
    // table far longer than the number of live objects.
    int live_[kKindCount] = {};
};

// ---------------------------------------------------------------------------
// Objects.

struct WindowClass {
    std::string name;  // as registered; compared without case
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int extra_bytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON small_icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;
    uint64_t order = 0;  // registration order
};

struct Window : Object {
    HWND handle = nullptr;
    WindowClass* window_class = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    LONG_PTR user_data = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;  // the parent; null for the desktop (top-level)
    HWND owner = nullptr;   // made owned, or null; SetParent keeps it
    DWORD thread = 0;
    // Both in the parent's client coordinates (the screen's for top-level).
    RECT window_rect = {};
    RECT client_rect = {};
    std::string text;
    std::vector<unsigned char> extra;  // cbWndExtra bytes
    // The client pixels, 0x00RRGGBB, top row first, pixel_width per row:
    // made when first drawn into or presented (EnsurePixelsLocked), empty
    // until then. pixel_width x pixel_height is the client size either way.
    std::vector<uint32_t> pixels;
    int pixel_width = 0;
    int pixel_height = 0;
    bool destroying = false;
    bool freeing = false;  // WM_NCDESTROY is on its way: no new children
    // The update region, kept as its bounding rectangle in client
    // coordinates: needs_paint while it is not empty; erase while the
    // background in it is still to be erased.
    bool needs_paint = false;
    bool erase = false;
    RECT update = {};
    // Minimised or maximised (SW_MINIMIZE, SW_MAXIMIZE) and the place it
    // had before, which SW_RESTORE gives back.
    enum class Shown : uint8_t { kNormal, kMinimized, kMaximized };
    Shown shown = Shown::kNormal;
    RECT restore_rect = {};
    bool needs_size = false;         // WM_SIZE and WM_MOVE wait for the first show
    bool on_display = false;         // mirrored by the backend
    bool dirty = false;              // pixels newer than the backend's
    bool from_display = false;       // the change under way came from the display
    bool size_kind_changed = false;  // minimised, maximised or restored: WM_SIZE follows
    uint64_t last_present_ms = 0;
};

struct Bitmap : Object {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    // Rows top first, except in a bottom-up DIB section, whose memory the
    // program reads and writes directly in the DIB's own order.
    std::vector<uint32_t> pixels;
    bool dib = false;           // made by CreateDIBSection
    bool bottom_up = false;     // a DIB section of positive height
    uintptr_t selected_in = 0;  // the DC holding it, 0 for none
    bool stock = false;         // the 1x1 bitmap of new memory DCs
};

struct Dc : Object {
    enum class Type { kScreen, kWindow, kMemory };
    Type type = Type::kMemory;
    HWND window = nullptr;  // kWindow
    uintptr_t bitmap = 0;   // kMemory: the selected bitmap
    // The selected brush, and its colour (0x00RRGGBB), kept by value so that
    // a brush deleted while selected leaves nothing dangling.
    uintptr_t brush = 0;
    uint32_t brush_color = 0x00FFFFFF;
    bool brush_hollow = false;
    // BeginPaint's DC draws only into the update rectangle it was given.
    bool clipped = false;
    RECT clip = {};
};

struct Brush : Object {
    uint32_t color = 0;  // 0x00RRGGBB
    bool hollow = false;
    bool stock = false;
};

// A SetTimer timer of a thread: of a window, or of the thread (hwnd null).
struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC procedure = nullptr;
    DWORD due = 0;  // on the tick clock
};

struct AcceleratorTable : Object {
    std::vector<ACCEL> entries;
};

struct StockObject : Object {};

// ---------------------------------------------------------------------------
// Queues.

// The posted messages of one thread: a ring that grows by doubling, so
// posting and taking allocate nothing once it is large enough.
class MessageRing {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    MSG& at(size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    void push_back(const MSG& msg);
    void push_front(const MSG& msg);
    void erase(size_t i);
    void clear() { head_ = count_ = 0; }

private:
    void Grow();
    std::vector<MSG> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

// A SendMessageA to a window of another thread, waiting for its reply.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result = 0;
    DWORD error = 0;  // the sender's last error with the reply, 0 for none
    bool done = false;
    struct Queue* reply_to = nullptr;
};

// Wakes the thread of a queue: on its condition variable, or in the
// display's wait() while it is the thread waiting there.
struct QueueWake {
    std::condition_variable cv;
    bool in_display_wait = false;
    void notify_all();  // State::mutex held
    void wait(std::unique_lock<std::mutex>& lock) { cv.wait(lock); }
};

struct Queue {
    DWORD thread = 0;
    QueueWake wake;
    MessageRing posted;
    std::deque<SentMessage*> incoming;
    bool quit = false;
    int quit_code = 0;
    // Input from the display (mouse and keys), retrieved after posted
    // messages, as Windows' input queue.
    MessageRing input;
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND focus = nullptr;
    // The keys as this thread has seen them in the input it retrieved:
    // 0x80 down, 0x01 toggled (GetKeyState).
    std::array<BYTE, 256> key_state = {};
    std::vector<Timer> timers;
    UINT_PTR next_timer_id = 0x7FFF;
    // The key whose release opens the keyboard menu (VK_MENU or VK_F10,
    // pressed with no other key since); 0 for none.
    UINT menu_key = 0;
};

// Posted messages a queue holds at most, as Windows' default quota.
constexpr size_t kPostedMessageQuota = 10000;

struct ThreadState {
    ThreadState();
    ~ThreadState();
    DWORD id = 0;
    DWORD last_error = 0;
    std::unique_ptr<Queue> queue;  // registered in State::queues
};
ThreadState& ThisThread();

// ---------------------------------------------------------------------------
// Everything else.

struct State {
    State();

    std::mutex mutex;
    HandleTable handles;
    std::vector<std::unique_ptr<WindowClass>> classes;
    // The classes by a hash of their names without case, so finding one
    // does not grow with the number registered (and allocates nothing).
    std::unordered_multimap<size_t, WindowClass*> classes_by_name;
    uint64_t next_class_order = 0;
    // Class atoms are 0xC000 .. 0xFFFF, as Windows' string atoms; the next
    // one is looked for from next_atom on, skipping those in use.
    ATOM next_atom = 0xC000;
    std::bitset<0x4000> atoms_in_use;
    std::vector<Window*> windows;  // live windows, creation order
    std::unordered_map<DWORD, Queue*> queues;

    // Stock objects, alive for the whole process.
    uintptr_t stock_bitmap = 0;
    std::array<uintptr_t, 6> stock_brushes = {};  // WHITE_BRUSH .. NULL_BRUSH
    std::vector<std::pair<WORD, uintptr_t>> stock_icons;
    std::vector<std::pair<WORD, uintptr_t>> stock_cursors;

    // Display.
    bool display_open = false;                  // the backend in use is open
    bool display_waiting = false;               // a thread sleeps in its wait()
    std::vector<DisplayEvent> injected_events;  // requests from tests and signals
    std::vector<Window*> displayed;             // windows the backend mirrors

    // timeBeginPeriod calls not yet ended by timeEndPeriod.
    std::vector<UINT> periods_begun;

    std::unordered_set<void*> local_blocks;

    // Input: the keys and buttons as they are now (GetAsyncKeyState), the
    // pointer on the screen, the cursor shown, and the last press, which a
    // second one may make a double click.
    std::array<BYTE, 256> async_keys = {};
    POINT pointer = {};
    HCURSOR cursor = nullptr;
    struct Click {
        HWND hwnd = nullptr;
        UINT message = 0;  // the WM_xBUTTONDOWN of the press
        DWORD time = 0;
        POINT at = {};  // screen
    } last_click;
};
State& GetState();

// ---------------------------------------------------------------------------
// Shared helpers. "Locked" ones need State::mutex held by the caller.

template <typename T>
uintptr_t HandleValue(T handle) {
    return reinterpret_cast<uintptr_t>(handle);
}
template <typename T>
T AsHandle(uintptr_t value) {
    return reinterpret_cast<T>(value);
}

void SetError(DWORD error);

// Makes room for one more element, growing geometrically, so that the
// push_back which follows cannot throw; may throw std::bad_alloc itself.
template <typename T>
void ReserveOneMore(std::vector<T>& items) {
    if (items.size() == items.capacity())
        items.reserve(items.capacity() < 8 ? 8 : items.capacity() * 2);
}

// The desktop window: a handle of the window kind in slot 0, which no
// window ever takes. It answers IsWindow and is every top-level window's
// parent for SetParent; other calls do not know it.
inline const HWND kDesktopWindow = reinterpret_cast<HWND>(uintptr_t{0x110000});

// Lookups; null (and the last error set) when the handle is not one.
Window* FindWindowLocked(HWND hwnd);         // ERROR_INVALID_WINDOW_HANDLE
Dc* FindDcLocked(HDC hdc);                   // ERROR_INVALID_HANDLE
Bitmap* FindBitmapLocked(uintptr_t handle);  // ERROR_INVALID_HANDLE
Window* PeekWindowLocked(HWND hwnd);         // no error set

// The calling thread's queue, made on first use and registered; null, with
// ERROR_NOT_ENOUGH_MEMORY, when there is no memory to make it.
Queue* OwnQueueLocked();
// The calling thread's queue if it has one yet: a thread without one has
// nothing posted, captured or active.
Queue* ExistingOwnQueueLocked();
Queue* QueueOfLocked(DWORD thread);

// Runs a window's procedure with the lock released. The lock is held again
// on return. 0 when the window is gone.
LRESULT CallProcedure(std::unique_lock<std::mutex>& lock, HWND hwnd, UINT message, WPARAM wparam,
                      LPARAM lparam);
// SendMessageA's work; the lock is held on entry and on return.
LRESULT SendLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, UINT message, WPARAM wparam,
                   LPARAM lparam);
// Runs the sends that other threads are waiting on.
void ServeIncomingLocked(std::unique_lock<std::mutex>& lock, Queue& queue);
bool PostLocked(Queue& queue, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Window helpers shared by the window and message files.
bool IsTopLevel(const Window& window);
HWND TopLevelOf(HWND hwnd);  // locked
bool IsSelfOrDescendantLocked(HWND ancestor, HWND hwnd);
POINT ClientOriginOnScreenLocked(const Window& window);
RECT ClientFromWindowRect(DWORD style, DWORD ex_style, const RECT& window_rect);
void ResizePixelsLocked(Window& window);
// Makes the client pixels if they are not made yet. False (error 8) when
// the window is larger than a window may hold or memory runs out.
bool EnsurePixelsLocked(Window& window);
void FreeWindowLocked(Window& window);  // no messages: handle, DCs, queue entries
// Stores the window's text; false (error 8) when memory runs out.
bool StoreTextLocked(Window& window, const char* text);

// Window operations that send messages; the lock is held on entry and on
// return (and released while procedures run). kSwpParentChanged, ours
// alone, tells SetWindowPosLocked that the window has a new parent, so its
// client area moved even where its coordinates did not.
constexpr UINT kSwpParentChanged = 0x00100000;
// Internal WINDOWPOS flags: the client area kept its size or place, so the
// default procedure sends no WM_SIZE or WM_MOVE.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;
// The largest window side SetWindowPos and the tracking sizes give, as on
// Windows, whatever a procedure answers.
constexpr int kMaxWindowSize = 32767;
BOOL SetWindowPosLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, HWND after, int x, int y,
                        int cx, int cy, UINT flags);
BOOL ShowWindowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, int command);
// `how`: WA_ACTIVE, or WA_CLICKACTIVE for a click.
void ActivateLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, WPARAM how = WA_ACTIVE);
void SetFocusLocked(std::unique_lock<std::mutex>& lock, HWND hwnd);
// WM_SIZE and WM_MOVE with the window's present client size and place.
void SendSizeAndMoveLocked(std::unique_lock<std::mutex>& lock, HWND hwnd);
void DeactivateLocked(std::unique_lock<std::mutex>& lock, HWND hwnd);
BOOL DestroyWindowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd);
MINMAXINFO DefaultMinMaxLocked(const Window& window);
// Marks the client area for WM_PAINT.
void InvalidateLocked(Window& window);

// Display helpers.
const DisplayBackend& DisplayLocked();  // the backend in use, every slot filled
const DisplayCapabilities& DisplayCapabilitiesLocked();
bool SelectDisplayLocked(const char* name);  // false: no such backend
void UseDefaultDisplayLocked();
bool EnsureDisplayOpenLocked();
void DisplayScreenSizeLocked(int* width, int* height);
void SyncDisplayLocked(Window& window);
void PresentIfDueLocked(Window& window);
void FlushDisplayLocked();
void PollDisplayLocked();  // backend and injected events become messages
void CloseDisplayLocked();
// Sleeps until the queue is woken or, while this thread waits for the
// display, until the display has something.
void WaitForQueueLocked(std::unique_lock<std::mutex>& lock, Queue& queue, int64_t timeout_ms);
int RequestCloseOfAllWindowsLocked();
// A box on the display, or on stderr where none is shown; without the lock.
int ShowMessageBox(const MessageBoxSpec& box);

WindowClass* FindClassLocked(LPCSTR name, HINSTANCE instance);  // null: none

// Metrics.
int MetricLocked(int index);

// Time.
uint64_t MonotonicMilliseconds();
// The clock of message times and timers: GetTickCount's (the fake one in tests).
DWORD TickCountLocked();

// Painting (paint.cpp). Adds `rect` (client coordinates; null: all of it) to
// the window's update region.
void InvalidateRectLocked(Window& window, const RECT* rect, bool erase);
// Sends WM_ERASEBKGND now for a shown window whose background waits to be
// erased (the show and resizes erase at once, as Windows does).
void EraseNowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd);
// The colour (0x00RRGGBB) a brush paints; false for a hollow or unknown one.
// A system colour index + 1 stands for that colour's brush, as in a class.
bool BrushColorLocked(HBRUSH brush, uint32_t* color);
// Fills `rect` (DC coordinates) of a DC's surface with a colour.
bool FillDcLocked(Dc& dc, const RECT& rect, uint32_t color);

// Timers (timers.cpp). The WM_TIMER of a due timer that passes the filter;
// with `remove` the timer starts its next period.
bool TakeTimerLocked(Queue& queue, MSG* out, HWND filter_window, bool (*passes)(HWND, HWND),
                     UINT first, UINT last, bool remove);
// Milliseconds until the queue's next timer is due; -1: none.
int64_t MsUntilNextTimerLocked(const Queue& queue);
// The timer procedure a WM_TIMER names, when a live timer of this thread has it.
TIMERPROC TimerProcedureLocked(const Queue& queue, HWND hwnd, UINT_PTR id, LPARAM lparam);
void KillWindowTimersLocked(HWND hwnd, DWORD thread);

// Input (input.cpp): what the display reports becomes messages.
void DeliverInputLocked(const DisplayEvent& event);
// Sends what a retrieved mouse message brings first (hit test, activation,
// cursor); false when the message is to be dropped.
bool PrepareMouseMessageLocked(std::unique_lock<std::mutex>& lock, Queue& queue, MSG* msg);
// The thread's key state follows the input it retrieves.
void TrackInputLocked(Queue& queue, const MSG& msg);
bool IsMouseMessage(UINT message);

}  // namespace brindle::platform::native
