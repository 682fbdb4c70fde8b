// The display backend interface of our Win32 implementation.
//
// The core owns all window state (rectangles, styles, titles, user data,
// queues and the client pixels). A backend only mirrors top-level windows on
// some display and reports what the user asks for. Backends: "headless"
// (memory only, the default, used by tests) and "sdl2" (real windows).
//
// Types in this file: DisplayEvent, DisplayBackend; functions to choose the
// backend (CurrentDisplay, SelectDisplay, UseDisplay).
#pragma once

#include <cstdint>

namespace brindle::platform {

// What a backend reports of the user. `window` is the core's window id that
// the backend was given in open_window.
struct DisplayEvent {
    enum class Kind : uint32_t {
        kCloseRequest,  // the window manager's close (button, WM_DELETE_WINDOW)
        kKeyDown,       // Win32 virtual-key code in `key`
        kKeyUp,
        kExposed,  // the backend lost its copy of the pixels; present again
    };
    Kind kind;
    uint64_t window;
    uint32_t key;     // VK_* code
    bool alt;         // Alt held: the core turns the key into WM_SYSKEYDOWN/UP
    uint32_t repeat;  // 0 for the first press
};

// A table of operations. Every slot is required unless marked optional.
struct DisplayBackend {
    const char* name;

    // Connects to the display. False when there is none (no $DISPLAY, say).
    bool (*open)();
    void (*close)();

    // Screen size in pixels.
    void (*screen_size)(int* width, int* height);

    // A top-level window becomes visible: `window` is the core's id, the
    // rectangle is the client area in screen coordinates.
    bool (*show_window)(uint64_t window, const char* title, int x, int y, int client_width,
                        int client_height);
    void (*hide_window)(uint64_t window);
    // Optional: title, position or client size changed while shown.
    void (*update_window)(uint64_t window, const char* title, int x, int y, int client_width,
                          int client_height);

    // The client pixels changed (0x00RRGGBB, top row first, `stride` Pixels
    // per row). A backend may present later, at its own pace, but must show
    // the newest pixels it was given.
    void (*present)(uint64_t window, const uint32_t* pixels, int width, int height, int stride);

    // Takes one pending user request; false when there is none. Never blocks.
    bool (*poll_event)(DisplayEvent* event);

    // Shows a modal box; returns the Win32 result (IDOK, ...). The core keeps
    // dispatching the thread's messages around it where the backend allows.
    int (*message_box)(const char* text, const char* caption, unsigned type);
};

const DisplayBackend& HeadlessDisplay();
const DisplayBackend* Sdl2Display();  // null when built without SDL2

// The backend in use. Chosen on first use from BRINDLE_DISPLAY ("headless" or
// "sdl2"); programs that want real windows ask for "sdl2" before creating
// any window. Tests keep the default, headless.
const DisplayBackend& CurrentDisplay();
bool SelectDisplay(const char* name);
// Selects a table directly: a backend that is not one of the named ones (a
// test's recording backend, say). The table must outlive its use.
void UseDisplay(const DisplayBackend& backend);

}  // namespace brindle::platform
