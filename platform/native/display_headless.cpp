// The headless display: no screen at all. Windows live only in the core's
// memory; message boxes are written to stderr and answered at once.
#include <cstdio>

#include "platform/native/display.h"

namespace brindle::platform {
namespace {

bool Open() {
    return true;
}
void Close() {}
void ScreenSize(int* width, int* height) {
    *width = 1280;
    *height = 1024;
}
bool ShowWindow(uint64_t, const char*, int, int, int, int) {
    return true;
}
void HideWindow(uint64_t) {}
void UpdateWindow(uint64_t, const char*, int, int, int, int) {}
void Present(uint64_t, const uint32_t*, int, int, int) {}
bool PollEvent(DisplayEvent*) {
    return false;
}
int MessageBox(const char* text, const char* caption, unsigned) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

const DisplayBackend kHeadless = {"headless", Open,         Close,   ScreenSize, ShowWindow,
                                  HideWindow, UpdateWindow, Present, PollEvent,  MessageBox};

}  // namespace

const DisplayBackend& HeadlessDisplay() {
    return kHeadless;
}

}  // namespace brindle::platform
