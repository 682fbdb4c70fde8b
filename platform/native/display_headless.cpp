// The headless display: no screen at all. Windows live only in the core's
// memory (tests read their pixels there); the screen is 1280 x 1024 unless a
// test sets another size; message boxes are written to stderr as
// "caption: text" and answered at once with their default button.
#include <cstdio>

#include "platform/native/state.h"

namespace brindle::platform {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 1024;

struct HeadlessState {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
};

HeadlessState& Headless() {
    static HeadlessState state;
    return state;
}

bool Open() {
    return true;
}

void Close() {}

void ScreenSize(int* width, int* height) {
    *width = Headless().width;
    *height = Headless().height;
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

// What pressing Enter answers: the box's default button.
int DefaultAnswer(unsigned type) {
    static constexpr int kButtons[][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    const unsigned buttons = type & MB_TYPEMASK;
    const unsigned choice = (type & MB_DEFMASK) >> 8;
    if (buttons > MB_CANCELTRYCONTINUE || choice > 2)
        return IDOK;
    return kButtons[buttons][choice];
}

int MessageBox(const char* text, const char* caption, unsigned type) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    return DefaultAnswer(type);
}

const DisplayBackend kHeadless = {
    "headless", Open,         Close,   ScreenSize, ShowWindow,
    HideWindow, UpdateWindow, Present, PollEvent,  MessageBox,
};

}  // namespace

const DisplayBackend& HeadlessDisplay() {
    return kHeadless;
}

namespace native {

void SetHeadlessScreenSize(int width, int height) {
    Headless().width = width;
    Headless().height = height;
}

void ResetHeadless() {
    Headless() = HeadlessState{};
}

}  // namespace native
}  // namespace brindle::platform
