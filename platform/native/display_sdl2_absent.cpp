// Built instead of the SDL2 display when SDL2 is not available: there is no
// "sdl2" backend, and programs stay on the headless display.
#include "platform/native/display.h"

namespace brindle::platform {

const DisplayBackend* Sdl2Display() {
    return nullptr;
}

}  // namespace brindle::platform
