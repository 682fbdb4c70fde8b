// The SDL2 display's events: the keyboard as Win32 virtual-key codes, the
// mouse, the window manager's close requests, exposure, the focus, and the
// user's resizing, moving, minimising and maximising. Runs on the display
// thread.
//
// While a button is held or the program has captured the pointer, SDL
// reports nothing once the pointer leaves the window: the pointer is then
// followed by looking at it every kFollowPointerMs, and its place is given
// relative to the window it reports to, outside it as well.
#include <kelpie/win32_api.h>

#include <algorithm>

#include "platform/native/display/sdl2/sdl2_display.h"

namespace brindle::platform::sdl2 {
namespace {

// SDL keycode to Win32 virtual-key code; 0 for keys the program has no use
// for. Letters map to their capitals and digits to themselves, as on Win32.
uint32_t VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<uint32_t>(VK_F1 + (key - SDLK_F1));
    switch (key) {
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_END:
            return VK_END;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        case SDLK_PAUSE:
            return VK_PAUSE;
        default:
            return 0;
    }
}

Sdl2Window* FindBySdlId(uint32_t sdl_id) {
    for (Sdl2Window& w : State().windows) {
        if (SDL_GetWindowID(w.window) == sdl_id)
            return &w;
    }
    return nullptr;
}

// The window keys belong to. Keys can come with no window when no window
// manager hands out the focus; they then go to the window that last had
// the keyboard, else to the newest shown.
Sdl2Window* KeyboardWindow(uint32_t sdl_id) {
    if (Sdl2Window* w = FindBySdlId(sdl_id))
        return w;
    Sdl2State& state = State();
    if (Sdl2Window* w = FindWindow(state.focused))
        return w;
    return state.windows.empty() ? nullptr : &state.windows.back();
}

// The right-hand modifiers and the keypad's Enter and divide are the
// extended keys among those SDL tells apart; the core knows the rest.
DisplayEvent KeyEvent(const SDL_KeyboardEvent& e, uint64_t window, uint32_t vk) {
    DisplayEvent event{
        e.type == SDL_KEYDOWN ? DisplayEvent::Kind::kKeyDown : DisplayEvent::Kind::kKeyUp, window,
        vk, (e.keysym.mod & KMOD_ALT) != 0, e.repeat != 0 ? 1u : 0u};
    switch (e.keysym.sym) {
        case SDLK_RSHIFT:
            event.scan = 0x36;
            break;
        case SDLK_RCTRL:
        case SDLK_RALT:
        case SDLK_KP_ENTER:
        case SDLK_KP_DIVIDE:
            event.extended = true;
            break;
        default:
            break;
    }
    return event;
}

// Whether an SDL event repeats what the program set itself; forgets it.
bool SetByProgram(std::vector<std::pair<int, int>>& set, int a, int b) {
    const auto found = std::find(set.begin(), set.end(), std::make_pair(a, b));
    if (found == set.end())
        return false;
    set.erase(set.begin(), found + 1);  // the older ones will not come back
    return true;
}

void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<DisplayEvent>* out) {
    Sdl2Window* w = FindBySdlId(e.windowID);
    if (w == nullptr)
        return;
    DisplayEvent event{DisplayEvent::Kind::kExposed, w->id};
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            w->pending = true;  // shown again before the thread sleeps
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            State().focused = w->id;
            event.kind = DisplayEvent::Kind::kFocusGained;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = DisplayEvent::Kind::kFocusLost;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (SetByProgram(w->sizes_set, e.data1, e.data2))
                break;
            event.kind = DisplayEvent::Kind::kResized;
            event.width = e.data1;
            event.height = e.data2;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_MOVED:
            if (SetByProgram(w->places_set, e.data1, e.data2))
                break;
            event.kind = DisplayEvent::Kind::kMoved;
            event.x = e.data1;
            event.y = e.data2;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.kind = DisplayEvent::Kind::kMinimized;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            event.kind = DisplayEvent::Kind::kMaximized;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            event.kind = DisplayEvent::Kind::kRestored;
            out->push_back(event);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out->push_back({DisplayEvent::Kind::kCloseRequest, w->id, 0, false, 0});
            break;
        default:
            break;
    }
}

uint32_t ButtonMask(uint8_t button) {
    return button >= 1 && button <= 32 ? SDL_BUTTON(button) : 0;
}

bool ButtonOf(uint8_t sdl_button, DisplayEvent::Button* button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            *button = DisplayEvent::Button::kLeft;
            return true;
        case SDL_BUTTON_RIGHT:
            *button = DisplayEvent::Button::kRight;
            return true;
        case SDL_BUTTON_MIDDLE:
            *button = DisplayEvent::Button::kMiddle;
            return true;
        default:
            return false;  // the side buttons have no Win32 message here
    }
}

// The pointer relative to a window's client area, from its place on the
// screen: correct outside the window, where SDL's own reports stop.
bool PointerIn(uint64_t window, int* x, int* y) {
    Sdl2Window* w = FindWindow(window);
    if (w == nullptr)
        return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w->window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

// The window the pointer reports to while followed.
uint64_t FollowedWindow() {
    Sdl2State& state = State();
    return state.capture_window != 0 ? state.capture_window : state.pointer_window;
}

void TranslateMotion(const SDL_MouseMotionEvent& e, std::vector<DisplayEvent>* out) {
    Sdl2State& state = State();
    DisplayEvent event{DisplayEvent::Kind::kMouseMove, 0};
    if (FollowingPointer()) {
        event.window = FollowedWindow();
        if (!PointerIn(event.window, &event.x, &event.y))
            return;
    } else {
        Sdl2Window* w = FindBySdlId(e.windowID);
        if (w == nullptr)
            return;
        event.window = w->id;
        event.x = e.x;
        event.y = e.y;
    }
    state.last_x = event.x;
    state.last_y = event.y;
    out->push_back(event);
}

void TranslateButton(const SDL_MouseButtonEvent& e, std::vector<DisplayEvent>* out) {
    Sdl2State& state = State();
    DisplayEvent event{e.type == SDL_MOUSEBUTTONDOWN ? DisplayEvent::Kind::kButtonDown
                                                     : DisplayEvent::Kind::kButtonUp,
                       0};
    if (!ButtonOf(e.button, &event.button))
        return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
        Sdl2Window* w = FindBySdlId(e.windowID);
        if (w == nullptr)
            return;
        if (state.buttons_held == 0)
            state.pointer_window = w->id;
        event.window = FollowingPointer() ? FollowedWindow() : w->id;
        state.buttons_held |= ButtonMask(e.button);
        if (event.window == w->id) {
            event.x = e.x;
            event.y = e.y;
        } else if (!PointerIn(event.window, &event.x, &event.y)) {
            return;
        }
    } else {
        if ((state.buttons_held & ButtonMask(e.button)) == 0 && state.capture_window == 0) {
            Sdl2Window* w = FindBySdlId(e.windowID);
            if (w == nullptr)
                return;
            event.window = w->id;
            event.x = e.x;
            event.y = e.y;
        } else {
            // Released where SDL may not have seen the pointer go: its
            // place on the screen tells.
            event.window = FollowedWindow();
            if (!PointerIn(event.window, &event.x, &event.y))
                return;
        }
        state.buttons_held &= ~ButtonMask(e.button);
        if (state.buttons_held == 0)
            state.pointer_window = 0;
    }
    state.last_x = event.x;
    state.last_y = event.y;
    out->push_back(event);
}

// 120 a notch, as Win32 counts; up and right are positive, as in both.
void TranslateWheel(const SDL_MouseWheelEvent& e, std::vector<DisplayEvent>* out) {
    Sdl2Window* w = FindBySdlId(e.windowID);
    if (w == nullptr)
        return;
    const int flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (e.y != 0) {
        DisplayEvent event{DisplayEvent::Kind::kWheel, w->id};
        event.delta = e.y * 120 * flip;
        event.x = x;
        event.y = y;
        out->push_back(event);
    }
    if (e.x != 0) {
        DisplayEvent event{DisplayEvent::Kind::kWheel, w->id};
        event.delta = e.x * 120 * flip;
        event.horizontal = true;
        event.x = x;
        event.y = y;
        out->push_back(event);
    }
}

}  // namespace

void NoteSetByProgram(std::vector<std::pair<int, int>>& set, int a, int b) {
    constexpr size_t kKept = 8;
    if (set.size() >= kKept)
        set.erase(set.begin());
    set.emplace_back(a, b);
}

bool FollowingPointer() {
    const Sdl2State& state = State();
    return state.buttons_held != 0 || state.capture_window != 0;
}

void FollowPointer(std::vector<DisplayEvent>* out) {
    Sdl2State& state = State();
    if (!FollowingPointer())
        return;
    int x = 0, y = 0;
    const uint64_t window = FollowedWindow();
    if (!PointerIn(window, &x, &y)) {
        state.buttons_held = 0;
        state.pointer_window = 0;
        return;
    }
    // Buttons let go outside every window of ours were not reported.
    const uint32_t held = SDL_GetGlobalMouseState(nullptr, nullptr);
    for (uint8_t button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        if ((state.buttons_held & ButtonMask(button)) == 0 || (held & ButtonMask(button)) != 0)
            continue;
        DisplayEvent up{DisplayEvent::Kind::kButtonUp, window};
        ButtonOf(button, &up.button);
        up.x = x;
        up.y = y;
        out->push_back(up);
        state.buttons_held &= ~ButtonMask(button);
    }
    if (state.buttons_held == 0)
        state.pointer_window = 0;
    if (x == state.last_x && y == state.last_y)
        return;
    state.last_x = x;
    state.last_y = y;
    DisplayEvent move{DisplayEvent::Kind::kMouseMove, window};
    move.x = x;
    move.y = y;
    out->push_back(move);
}

void Translate(const SDL_Event& e, std::vector<DisplayEvent>* out) {
    switch (e.type) {
        case SDL_QUIT:
            // The session asks the program to end (the last window closing
            // makes none, see StartSdl): every window is asked to close.
            for (const Sdl2Window& w : State().windows)
                out->push_back({DisplayEvent::Kind::kCloseRequest, w.id, 0, false, 0});
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(e.window, out);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uint32_t vk = VirtualKeyOf(e.key.keysym.sym);
            Sdl2Window* w = KeyboardWindow(e.key.windowID);
            if (vk == 0 || w == nullptr)
                break;
            out->push_back(KeyEvent(e.key, w->id, vk));
            break;
        }
        case SDL_MOUSEMOTION:
            TranslateMotion(e.motion, out);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateButton(e.button, out);
            break;
        case SDL_MOUSEWHEEL:
            TranslateWheel(e.wheel, out);
            break;
        default:
            break;
    }
}

}  // namespace brindle::platform::sdl2
