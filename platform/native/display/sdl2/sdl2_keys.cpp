// The SDL2 display's events: the keyboard as Win32 virtual-key codes, the
// window manager's close requests, exposure, and which window has the
// keyboard. Runs on the display thread.
#include <kelpie/win32_api.h>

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

void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<DisplayEvent>* out) {
    Sdl2Window* w = FindBySdlId(e.windowID);
    if (w == nullptr)
        return;
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            w->pending = true;  // shown again before the thread sleeps
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            State().focused = w->id;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out->push_back({DisplayEvent::Kind::kCloseRequest, w->id, 0, false, 0});
            break;
        default:
            break;
    }
}

}  // namespace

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
            const auto kind =
                e.type == SDL_KEYDOWN ? DisplayEvent::Kind::kKeyDown : DisplayEvent::Kind::kKeyUp;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            out->push_back({kind, w->id, vk, alt, e.key.repeat != 0 ? 1u : 0u});
            break;
        }
        default:
            break;
    }
}

}  // namespace brindle::platform::sdl2
