// The registry of display backends: the one place that names them, the
// chooser that picks one from a name or by default, and the filling of
// empty slots with defaults so that the core calls every slot blindly.
//
// A backend is registered with one line in kDisplays. The order is the
// preference: without a name the first that shows windows is chosen.
#include <cstring>

#include "platform/native/display/display.h"

namespace brindle::platform {

extern const DisplayBackend kHeadlessDisplay;
#if defined(BRINDLE_HAVE_SDL2)  // SDL2 is optional in the build
extern const DisplayBackend kSdl2Display;
#endif
#if defined(BRINDLE_HAVE_BROWSER_DISPLAY)  // WebAssembly builds only
extern const DisplayBackend kBrowserDisplay;
#endif

namespace {

const DisplayEntry kDisplays[] = {
#if defined(BRINDLE_HAVE_BROWSER_DISPLAY)
    {"browser", "windows drawn in the page of a web browser", &kBrowserDisplay, true},
#endif
#if defined(BRINDLE_HAVE_SDL2)
    {"sdl2", "real windows through SDL2", &kSdl2Display, true},
#endif
    {"headless", "windows in memory only, nothing on screen", &kHeadlessDisplay, false},
};

std::string KnownNames(std::span<const DisplayEntry> entries) {
    std::string names;
    for (const DisplayEntry& entry : entries) {
        if (!names.empty())
            names += ", ";
        names += '"';
        names += entry.name;
        names += '"';
    }
    return names.empty() ? "none" : names;
}

// The defaults of empty slots.
bool OpenAlways() {
    return true;
}
void Nothing() {}
void DefaultScreenSize(int* width, int* height) {
    *width = kDefaultScreenWidth;
    *height = kDefaultScreenHeight;
}
bool ShowAlways(uint64_t, const char*, int, int, int, int) {
    return true;
}
void HideNothing(uint64_t) {}
void UpdateNothing(uint64_t, const char*, int, int, int, int) {}
void PresentNothing(uint64_t, const uint32_t*, int, int, int) {}
bool NoEvent(DisplayEvent*) {
    return false;
}
int NoBox(const MessageBoxSpec&) {
    return 0;
}
void WaitNot(int) {}
void CursorNot(PointerShape) {}
void CaptureNot(uint64_t) {}
void StateNot(uint64_t, DisplayEvent::Kind) {}
void ResizableNot(uint64_t, bool) {}

template <typename Slot>
void Fill(Slot& slot, Slot fallback) {
    if (slot == nullptr)
        slot = fallback;
}

}  // namespace

std::span<const DisplayEntry> Displays() {
    return kDisplays;
}

const DisplayEntry* FindDisplay(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (const DisplayEntry& entry : kDisplays) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

const DisplayEntry* ChooseDisplay(std::span<const DisplayEntry> entries, const char* requested,
                                  std::string* error) {
    if (requested != nullptr && *requested != '\0') {
        for (const DisplayEntry& entry : entries) {
            if (std::strcmp(entry.name, requested) == 0)
                return &entry;
        }
        *error = std::string("unknown display \"") + requested +
                 "\" (known: " + KnownNames(entries) + ")";
        return nullptr;
    }
    for (const DisplayEntry& entry : entries) {
        if (entry.shows_windows)
            return &entry;
    }
    *error = "this build has no window display (known: " + KnownNames(entries) +
             "; BRINDLE_DISPLAY names one)";
    return nullptr;
}

DisplayBackend FilledTable(const DisplayBackend& table) {
    DisplayBackend filled = table;
    Fill(filled.open, &OpenAlways);
    Fill(filled.close, &Nothing);
    Fill(filled.screen_size, &DefaultScreenSize);
    Fill(filled.show_window, &ShowAlways);
    Fill(filled.hide_window, &HideNothing);
    Fill(filled.update_window, &UpdateNothing);
    Fill(filled.present, &PresentNothing);
    Fill(filled.poll_event, &NoEvent);
    Fill(filled.message_box, &NoBox);
    Fill(filled.wait, &WaitNot);
    Fill(filled.wake, &Nothing);
    Fill(filled.set_cursor, &CursorNot);
    Fill(filled.set_capture, &CaptureNot);
    Fill(filled.set_state, &StateNot);
    Fill(filled.set_resizable, &ResizableNot);
    return filled;
}

DisplayCapabilities CapabilitiesOf(const DisplayBackend& table) {
    DisplayCapabilities capabilities = {};
    capabilities.can_wait = table.wait != nullptr && table.wake != nullptr;
    capabilities.needs_polling = table.poll_event != nullptr && !capabilities.can_wait;
    capabilities.shows_boxes = table.message_box != nullptr;
    return capabilities;
}

}  // namespace brindle::platform
