// The SDL2 display's message box: the box the core read from the MB_* type,
// shown by SDL on the display thread over the window that has the keyboard.
#include "platform/native/display/sdl2/sdl2_display.h"

namespace brindle::platform::sdl2 {
namespace {

uint32_t IconFlagsOf(MessageBoxSpec::Icon icon) {
    switch (icon) {
        case MessageBoxSpec::Icon::kError:
            return SDL_MESSAGEBOX_ERROR;
        case MessageBoxSpec::Icon::kWarning:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

SDL_Window* OwnerWindow() {
    Sdl2State& state = State();
    if (Sdl2Window* w = FindWindow(state.focused))
        return w->window;
    return state.windows.empty() ? nullptr : state.windows.back().window;
}

}  // namespace

int ShowBox(const MessageBoxSpec& box) {
    SDL_MessageBoxButtonData buttons[3] = {};
    for (int i = 0; i < box.button_count; ++i) {
        buttons[i].buttonid = box.buttons[i].id;
        buttons[i].text = box.buttons[i].label;
        if (i == box.default_button)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (box.buttons[i].id == box.escape_answer)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data = {};
    data.flags = IconFlagsOf(box.icon);
    data.window = OwnerWindow();
    data.title = box.caption;
    data.message = box.text;
    data.numbuttons = box.button_count;
    data.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return 0;
    if (pressed > 0)
        return pressed;
    // Closed without a button: what Escape answers, else the default.
    return box.escape_answer != 0 ? box.escape_answer : box.buttons[box.default_button].id;
}

}  // namespace brindle::platform::sdl2
