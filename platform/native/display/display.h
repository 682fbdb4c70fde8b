// The display seam of our Win32 implementation: what a display backend
// offers (DisplayBackend), what the core hands it (MessageBoxSpec) and what
// it reports back (DisplayEvent), and the registry that chooses one.
//
// The core owns all window state (rectangles, styles, titles, user data,
// queues, client pixels). A backend only mirrors the shown top-level windows
// on some display and reports what the user asks for. The core never asks
// which backend it has: it reads the capabilities (DisplayCapabilities) that
// the registry derives from the slots a backend fills, and it calls every
// slot, the empty ones having been filled with defaults that do nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brindle::platform {

// The core presents a window's pixels at most once per interval, about one
// frame of a 60 Hz display: presenting more often shows nothing more. It
// presents the newest pixels within one interval of their drawing, waking
// itself for that if it must, so a backend shows what it is given as soon
// as it can and keeps no pace of its own.
constexpr uint64_t kPresentIntervalMs = 16;

// The screen of a backend that does not say (the default screen_size).
constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 1024;

// What a backend reports of the user. `window` is the core's window id that
// the backend was given in show_window. Positions are in the window's client
// pixels (they may lie outside it while a button is held or the pointer is
// captured); sizes are client sizes.
struct DisplayEvent {
    enum class Kind : uint32_t {
        kCloseRequest,  // the window manager's close (button, WM_DELETE_WINDOW)
        kKeyDown,       // Win32 virtual-key code in `key`
        kKeyUp,
        kExposed,      // the backend lost its copy of the pixels; present again
        kMouseMove,    // to (x, y)
        kButtonDown,   // `button` pressed at (x, y)
        kButtonUp,     // `button` released at (x, y)
        kWheel,        // `delta` (120 a notch; up and right positive) at (x, y); `horizontal`
        kFocusGained,  // the window has the keyboard now
        kFocusLost,
        kResized,  // the user made the client area `width` x `height`
        kMoved,    // the user moved the client area's corner to screen (x, y)
        kMinimized,
        kMaximized,
        kRestored,  // neither minimised nor maximised any more
    };
    enum class Button : uint32_t { kLeft, kRight, kMiddle };
    Kind kind;
    uint64_t window;
    uint32_t key = 0;       // VK_* code
    bool alt = false;       // Alt held: the core turns the key into WM_SYSKEYDOWN/UP
    uint32_t repeat = 0;    // 0 for the first press
    uint32_t scan = 0;      // the key's scan code (set 1), 0 when unknown
    bool extended = false;  // an extended key (right Ctrl and Alt, arrows off the keypad, ...)
    int32_t x = 0, y = 0;
    Button button = Button::kLeft;
    int32_t delta = 0;
    bool horizontal = false;
    int32_t width = 0, height = 0;
};

// The cursor shapes a backend can show, for SetCursor's standard cursors.
enum class PointerShape : uint32_t {
    kHidden,
    kArrow,
    kIBeam,
    kWait,
    kCross,
    kArrowAndWait,
    kSizeNwse,
    kSizeNesw,
    kSizeWe,
    kSizeNs,
    kSizeAll,
    kNo,
    kHand,
};

// A message box as the core reads its MB_* type: the same for every backend.
struct MessageBoxSpec {
    enum class Icon : uint8_t { kNone, kError, kQuestion, kWarning, kInformation };
    struct Button {
        int id;             // IDOK, IDCANCEL, ...
        const char* label;  // "OK", "Cancel", ...
    };
    const char* text = "";
    const char* caption = "";
    Icon icon = Icon::kNone;
    int button_count = 0;
    Button buttons[3] = {};
    int default_button = 0;  // index of the button Return presses
    int escape_answer = 0;   // what Escape answers; 0: Escape does nothing
};

// The buttons, default and Escape answer of a box of type `type`. An unknown
// button set reads as MB_OK (MessageBoxA refuses those before asking); a
// default beyond the last button is the first button.
MessageBoxSpec ReadMessageBoxType(unsigned type);

// A backend's operations. Every slot may be left null: it is then filled
// with a default that does nothing (open succeeds, the screen is 1280 x 1024,
// there are no events, boxes are written to stderr by the core).
struct DisplayBackend {
    // Connects to the display; false when there is none (no X server, say).
    bool (*open)();
    void (*close)();

    // Screen size in pixels.
    void (*screen_size)(int* width, int* height);

    // A top-level window becomes visible: `window` is the core's id, the
    // rectangle is the client area in screen coordinates. False: not shown.
    bool (*show_window)(uint64_t window, const char* title, int x, int y, int client_width,
                        int client_height);
    void (*hide_window)(uint64_t window);
    // Title, position or client size changed while shown.
    void (*update_window)(uint64_t window, const char* title, int x, int y, int client_width,
                          int client_height);

    // The client pixels changed (0x00RRGGBB, top row first, `stride` Pixels
    // per row): at most once per kPresentIntervalMs per window. The pixels
    // are valid during the call only; a backend that shows them later
    // copies them.
    void (*present)(uint64_t window, const uint32_t* pixels, int width, int height, int stride);

    // Takes one pending user request; false when there is none. Never blocks.
    bool (*poll_event)(DisplayEvent* event);

    // Shows a modal box and returns the id of the button pressed; 0 when no
    // box can be shown (the core then writes it to stderr). Called without
    // the core's lock.
    int (*message_box)(const MessageBoxSpec& box);

    // Sleeps until poll_event has something, until wake() (also one that
    // came since the last wait), or for `timeout_ms` (-1: no limit).
    // Called without the core's lock; wake() with it, from any thread.
    void (*wait)(int timeout_ms);
    void (*wake)();

    // The cursor to show over the program's windows.
    void (*set_cursor)(PointerShape shape) = nullptr;
    // The pointer goes on reporting to `window` wherever it is, until
    // set_capture(0); a backend that cannot tracks it while a button is held.
    void (*set_capture)(uint64_t window) = nullptr;
    // Shows the window minimised, maximised or neither (kRestored).
    void (*set_state)(uint64_t window, DisplayEvent::Kind state) = nullptr;
    // Whether the user may resize the window.
    void (*set_resizable)(uint64_t window, bool resizable) = nullptr;
};

// What the core reads of a backend instead of its identity.
struct DisplayCapabilities {
    bool can_wait;       // wait/wake given: the core sleeps in wait()
    bool needs_polling;  // events without wait: the core looks every few ms
    bool shows_boxes;    // message_box given
};

// One registered backend.
struct DisplayEntry {
    const char* name;         // what BRINDLE_DISPLAY names
    const char* description;  // one line, for the user
    const DisplayBackend* table;
    bool shows_windows;  // puts real windows on a screen
};

// Every backend of this build, in order of preference.
std::span<const DisplayEntry> Displays();
const DisplayEntry* FindDisplay(const char* name);  // null: not registered

// The backend a program runs on: the one `requested` names, or, when it is
// null or empty, the first of `entries` that shows windows. Null, with a
// one-line reason in `error`, for an unknown name (the reason lists the known
// ones) or when no entry shows windows.
const DisplayEntry* ChooseDisplay(std::span<const DisplayEntry> entries, const char* requested,
                                  std::string* error);

// The table with its empty slots filled, and what it can do.
DisplayBackend FilledTable(const DisplayBackend& table);
DisplayCapabilities CapabilitiesOf(const DisplayBackend& table);

// The backend in use: by default the first registered one that shows no
// real windows (tests and programs that choose nothing stay in memory).
// SelectDisplay takes a registered name (false for an unknown one); it is
// meant for before the first window. UseDisplay takes a table directly (a
// test's recording backend); the table and the name must outlive their use.
const char* CurrentDisplayName();
bool SelectDisplay(const char* name);
void UseDisplay(const DisplayBackend& backend, const char* name = "custom");

// Asks every shown top-level window to close, as the user's close would
// (SIGINT and SIGTERM do this). Returns how many were asked.
int RequestCloseOfAllWindows();

}  // namespace brindle::platform
