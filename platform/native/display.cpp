// Choosing the display backend: by name, once, before windows exist.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/native/display.h"

namespace brindle::platform {
namespace {

struct DisplayChoice {
    std::mutex mutex;
    const DisplayBackend* current = nullptr;
};

DisplayChoice& Choice() {
    static DisplayChoice choice;
    return choice;
}

const DisplayBackend* BackendNamed(const char* name) {
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "headless") == 0)
        return &HeadlessDisplay();
    if (std::strcmp(name, "sdl2") == 0)
        return Sdl2Display();
    return nullptr;
}

}  // namespace

const DisplayBackend& CurrentDisplay() {
    DisplayChoice& choice = Choice();
    std::lock_guard<std::mutex> lock(choice.mutex);
    if (choice.current == nullptr) {
        const DisplayBackend* chosen = BackendNamed(std::getenv("BRINDLE_DISPLAY"));
        choice.current = chosen != nullptr ? chosen : &HeadlessDisplay();
    }
    return *choice.current;
}

bool SelectDisplay(const char* name) {
    const DisplayBackend* chosen = BackendNamed(name);
    if (chosen == nullptr)
        return false;
    DisplayChoice& choice = Choice();
    std::lock_guard<std::mutex> lock(choice.mutex);
    choice.current = chosen;
    return true;
}

}  // namespace brindle::platform
