// The SDL2 display backend: top-level windows of our Win32 implementation
// appear as real SDL windows.
//
// What it does: one SDL window per shown top-level window, with its title and
// its client size (not resizable); the client pixels shown through the
// window's software surface at the display's pace (at most one presentation
// per window every kPresentIntervalMs, the newest pixels always shown in the
// end); the window manager's close request, SIGINT and SIGTERM (SDL_QUIT)
// and the keyboard reported as DisplayEvents with Win32 virtual-key codes,
// the X server asked at most once a millisecond; modal message boxes.
// With no display (SDL would fall back to an invisible driver) `open` fails.
// What it does not: mouse input, text input, non-top-level windows.
//
// Pixel lifetime: `present` keeps the pointer it was given, without copying,
// and shows from it when the next presentation falls due. The core's client
// buffer of a window stays valid while the window is shown and its size is
// unchanged; `update_window` and `hide_window` drop the kept pointer.
//
// Contents: Sdl2State (the one state struct), presentation, the key mapping,
// the backend operations and table, the LeakSanitizer hook, Sdl2Display().
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/native/display.h"

namespace brindle::platform {
namespace {

// About one frame of a 60 Hz display: presenting more often shows nothing
// more and would make the drawing loop wait for the X server.
constexpr uint64_t kPresentIntervalMs = 16;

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

// One shown window: the SDL window and the newest pixels it was given.
struct Sdl2Window {
    uint64_t id = 0;  // the core's window id
    SDL_Window* window = nullptr;
    const uint32_t* pixels = nullptr;  // kept from the last present, not owned
    int width = 0, height = 0, stride = 0;
    bool pending = false;  // pixels newer than what the screen shows
    uint64_t last_present_ms = 0;
};

struct Sdl2State {
    bool open = false;
    std::vector<Sdl2Window> windows;
    uint64_t last_pump_ms = 0;
};

Sdl2State& State() {
    static Sdl2State state;
    return state;
}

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

// Copies the kept pixels into the window's surface and shows it.
void PresentNow(Sdl2Window& w) {
    w.pending = false;
    w.last_present_ms = SDL_GetTicks64();
    if (w.pixels == nullptr)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(w.window);
    if (target == nullptr)
        return;
    // The surface can lag behind a size change; copy what both hold.
    const int width = std::min(w.width, target->w);
    const int height = std::min(w.height, target->h);
    if (SDL_LockSurface(target) != 0)
        return;
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, w.pixels, w.stride * 4,
                      target->format->format, target->pixels, target->pitch);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(w.window);
}

void PresentIfDue(Sdl2Window& w) {
    if (w.pending && SDL_GetTicks64() - w.last_present_ms >= kPresentIntervalMs)
        PresentNow(w);
}

void PresentAllDue() {
    for (Sdl2Window& w : State().windows)
        PresentIfDue(w);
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

// Translates one SDL event; false for events that are not reported.
bool Translate(const SDL_Event& e, DisplayEvent* out) {
    Sdl2State& state = State();
    switch (e.type) {
        case SDL_QUIT: {
            // Only from a signal (SIGINT, SIGTERM): the last window closing
            // does not make one (see Open). Closing the window ends the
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

bool Open() {
    Sdl2State& state = State();
    if (state.open)
        return true;
    // The software surface path: exact pixels, no GL context needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A close request is reported per window; SDL_QUIT then comes only from
    // signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Alt+F4 reaches the program as keys, which close it through
    // DefWindowProcA as on Win32.
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    if (!ShowsOnScreen()) {
        SDL_Quit();
        return false;
    }
    state.open = true;
    return true;
}

void DestroySdlWindow(Sdl2Window& w) {
    if (w.window != nullptr)
        SDL_DestroyWindow(w.window);
    w.window = nullptr;
}

void Close() {
    Sdl2State& state = State();
    if (!state.open)
        return;
    for (Sdl2Window& w : state.windows)
        DestroySdlWindow(w);
    state.windows.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    state.open = false;
}

void ScreenSize(int* width, int* height) {
    SDL_DisplayMode mode;
    if (State().open && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
        return;
    }
    *width = 0;
    *height = 0;
}

bool ShowWindow(uint64_t window, const char* title, int x, int y, int client_width,
                int client_height) {
    Sdl2State& state = State();
    if (!state.open)
        return false;
    if (FindWindow(window) != nullptr)
        return true;
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, client_width,
                                       client_height, SDL_WINDOW_SHOWN);
    if (sdl == nullptr)
        return false;
    Sdl2Window w;
    w.id = window;
    w.window = sdl;
    state.windows.push_back(w);
    return true;
}

void HideWindow(uint64_t window) {
    std::vector<Sdl2Window>& windows = State().windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it->id != window)
            continue;
        DestroySdlWindow(*it);
        windows.erase(it);
        return;
    }
}

void UpdateWindow(uint64_t window, const char* title, int x, int y, int client_width,
                  int client_height) {
    Sdl2Window* w = FindWindow(window);
    if (w == nullptr)
        return;
    SDL_SetWindowTitle(w->window, title != nullptr ? title : "");
    int old_width = 0, old_height = 0;
    SDL_GetWindowSize(w->window, &old_width, &old_height);
    if (old_width != client_width || old_height != client_height) {
        SDL_SetWindowSize(w->window, client_width, client_height);
        w->pixels = nullptr;  // the core's buffer is remade for the new size
    }
    SDL_SetWindowPosition(w->window, x, y);
}

void Present(uint64_t window, const uint32_t* pixels, int width, int height, int stride) {
    Sdl2Window* w = FindWindow(window);
    if (w == nullptr)
        return;
    w->pixels = pixels;
    w->width = width;
    w->height = height;
    w->stride = stride;
    w->pending = true;
    PresentIfDue(*w);
}

bool PollEvent(DisplayEvent* event) {
    if (!State().open)
        return false;
    // The loop calls this between its passes, so a frame held back by the
    // pace is shown here once it falls due, even when no more pixels come.
    PresentAllDue();
    // Asking the X server costs a round of system calls; the loop asks far
    // more often than once a millisecond, which is as fast as input matters.
    Sdl2State& state = State();
    const uint64_t now = SDL_GetTicks64();
    if (now != state.last_pump_ms) {
        SDL_PumpEvents();
        state.last_pump_ms = now;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (Translate(e, event))
            return true;
    }
    return false;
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

// Modal: SDL runs the box's own loop and returns when it is dismissed.
// Returns 0, as MessageBoxA does on failure, when no box can be shown.
int MessageBox(const char* text, const char* caption, unsigned type) {
    if (!State().open)
        return 0;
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
        return 0;
    // Closing the box without a button counts as its Escape answer.
    return pressed > 0 ? pressed : set.ids[set.count - 1];
}

const DisplayBackend kSdl2Display = {
    "sdl2",     Open,         Close,   ScreenSize, ShowWindow,
    HideWindow, UpdateWindow, Present, PollEvent,  MessageBox,
};

}  // namespace

// SDL starts libdbus (for the screensaver and input methods), which keeps its
// process-wide tables until exit by design. LeakSanitizer asks every program
// for its own suppressions through this hook; without the sanitizer it is
// never called.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

const DisplayBackend* Sdl2Display() {
    return &kSdl2Display;
}

}  // namespace brindle::platform
