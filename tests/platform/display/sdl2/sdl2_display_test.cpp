// The SDL2 display on a private X server: what the user's keys and close
// requests become, the windows it shows (several at once), and the pixels
// it presents. Events are pushed into SDL's own queue, as SDL's X11 driver
// would queue them. The display does its SDL work on a thread of its own:
// before reading back what it did, a test waits for it with
// FlushSdl2Display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/display/display.h"
#include "platform/native/display/sdl2/sdl2_testing.h"
#include "tests/platform/display/sdl2/x_server.h"

// Last: it brings Xlib's macros, which would clash with the headers above.
#include <SDL_syswm.h>

namespace {

using brindle::platform::DisplayBackend;
using brindle::platform::DisplayEvent;
using Kind = DisplayEvent::Kind;
using brindle::platform::testing::FlushSdl2Display;

constexpr uint64_t kWindow = 42;
constexpr uint64_t kOther = 43;

class Sdl2Display : public testing::Test {
protected:
    void SetUp() override {
        const brindle::platform::DisplayEntry* entry = brindle::platform::FindDisplay("sdl2");
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->shows_windows);
        if (!server.Start())
            GTEST_SKIP() << "no Xvfb";
        display = entry->table;
        ASSERT_TRUE(display->open());
        ASSERT_TRUE(display->show_window(kWindow, "Brindle", 100, 80, 64, 48));
        Drain();
    }
    void TearDown() override {
        if (display != nullptr)
            display->close();
    }

    // Lets the windows' own start-up events pass.
    void Drain() {
        DisplayEvent event;
        for (int i = 0; i < 20; ++i) {
            FlushSdl2Display();
            while (display->poll_event(&event)) {
            }
            SDL_Delay(2);
        }
    }

    // The SDL window titled `title`.
    static SDL_Window* Shown(const char* title = "Brindle") {
        for (uint32_t id = 1; id < 64; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w != nullptr && SDL_strcmp(SDL_GetWindowTitle(w), title) == 0)
                return w;
        }
        return nullptr;
    }

    static void PushKey(uint32_t type, SDL_Keycode key, uint16_t mod, uint8_t repeat = 0,
                        SDL_Window* window = Shown()) {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    static void PushClose(SDL_Window* window) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }

    bool Poll(DisplayEvent* event) {
        FlushSdl2Display();  // the pushed events reach the display's queue
        for (int i = 0; i < 20; ++i) {
            if (display->poll_event(event))
                return true;
            SDL_Delay(1);
        }
        return false;
    }

    // The pixel at (x, y) of a window's surface as 0x00RRGGBB.
    static uint32_t PixelOf(SDL_Window* window, int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr || surface->format->BytesPerPixel != 4)
            return 0xFFFFFFFF;
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint8_t r, g, b;
        SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], surface->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }

    // Presents and waits until the display thread has shown the frame.
    void PresentAndShow(uint64_t window, const std::vector<uint32_t>& pixels, int width,
                        int height) {
        display->present(window, pixels.data(), width, height, width);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // past the copying pace
        DisplayEvent event;
        while (display->poll_event(&event)) {
        }
        FlushSdl2Display();
    }

    conformance::PrivateXServer server;
    const DisplayBackend* display = nullptr;
};

struct KeyCase {
    const char* name;
    SDL_Keycode key;
    uint32_t vk;
};

class Sdl2Keys : public Sdl2Display, public testing::WithParamInterface<KeyCase> {};

TEST_P(Sdl2Keys, ReachTheWindowAsWin32VirtualKeys) {
    PushKey(SDL_KEYDOWN, GetParam().key, KMOD_NONE);
    PushKey(SDL_KEYUP, GetParam().key, KMOD_NONE);
    DisplayEvent down{}, up{};
    ASSERT_TRUE(Poll(&down));
    ASSERT_TRUE(Poll(&up));
    EXPECT_EQ(down.kind, Kind::kKeyDown);
    EXPECT_EQ(up.kind, Kind::kKeyUp);
    EXPECT_EQ(down.window, kWindow);
    EXPECT_EQ(down.key, GetParam().vk);
    EXPECT_EQ(up.key, GetParam().vk);
    EXPECT_FALSE(down.alt);
    EXPECT_EQ(down.repeat, 0u);
}

// Win32 values: letters and digits are their ASCII capitals and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, Sdl2Keys,
    testing::Values(KeyCase{"A", SDLK_a, 0x41}, KeyCase{"Z", SDLK_z, 0x5A},
                    KeyCase{"Digit0", SDLK_0, 0x30}, KeyCase{"Digit9", SDLK_9, 0x39},
                    KeyCase{"F1", SDLK_F1, 0x70}, KeyCase{"F4", SDLK_F4, 0x73},
                    KeyCase{"F12", SDLK_F12, 0x7B}, KeyCase{"Left", SDLK_LEFT, 0x25},
                    KeyCase{"Up", SDLK_UP, 0x26}, KeyCase{"Right", SDLK_RIGHT, 0x27},
                    KeyCase{"Down", SDLK_DOWN, 0x28}, KeyCase{"Escape", SDLK_ESCAPE, 0x1B},
                    KeyCase{"Return", SDLK_RETURN, 0x0D}, KeyCase{"Space", SDLK_SPACE, 0x20},
                    KeyCase{"Tab", SDLK_TAB, 0x09}, KeyCase{"LeftAlt", SDLK_LALT, 0x12},
                    KeyCase{"RightCtrl", SDLK_RCTRL, 0x11}, KeyCase{"LeftShift", SDLK_LSHIFT, 0x10},
                    KeyCase{"KeypadMultiply", SDLK_KP_MULTIPLY, 0x6A},
                    KeyCase{"KeypadPlus", SDLK_KP_PLUS, 0x6B},
                    KeyCase{"KeypadMinus", SDLK_KP_MINUS, 0x6D},
                    KeyCase{"KeypadDivide", SDLK_KP_DIVIDE, 0x6F},
                    KeyCase{"KeypadPoint", SDLK_KP_PERIOD, 0x6E}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(Sdl2Display, AltF4IsReportedWithAlt) {
    PushKey(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
    DisplayEvent alt{}, f4{};
    ASSERT_TRUE(Poll(&alt));
    ASSERT_TRUE(Poll(&f4));
    EXPECT_EQ(alt.key, 0x12u);
    EXPECT_TRUE(alt.alt);
    EXPECT_EQ(f4.kind, Kind::kKeyDown);
    EXPECT_EQ(f4.key, 0x73u);
    EXPECT_TRUE(f4.alt) << "F4 with Alt must become WM_SYSKEYDOWN";
}

TEST_F(Sdl2Display, HeldKeysRepeat) {
    PushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1);
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_NE(event.repeat, 0u);
}

TEST_F(Sdl2Display, KeysWithoutAWin32UseAreNotReported) {
    PushKey(SDL_KEYDOWN, SDLK_F13, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDLK_b, KMOD_NONE);
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_EQ(event.key, 0x42u) << "the unmapped key is skipped, the next one comes";
}

TEST_F(Sdl2Display, TheWindowManagersCloseIsACloseRequest) {
    PushClose(Shown());
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_EQ(event.kind, Kind::kCloseRequest);
    EXPECT_EQ(event.window, kWindow);
}

// A write to an X server that has gone raises SIGPIPE on the writing thread;
// unblocked there, it would end the process before the loss is handled.
TEST_F(Sdl2Display, TheDisplayThreadDoesNotDieOfABrokenPipe) {
    EXPECT_TRUE(brindle::platform::testing::Sdl2DisplayThreadBlocksBrokenPipe());
}

TEST_F(Sdl2Display, ShowsTheWindowWithItsTitleAndFixedClientSize) {
    SDL_Window* w = Shown();
    ASSERT_NE(w, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE, 0u);

    display->update_window(kWindow, "Renamed", 120, 90, 80, 40);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Renamed");
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);
}

// The newest pixels reach the window's surface once the pace allows, even
// when no more pixels come after them.
TEST_F(Sdl2Display, PresentsTheNewestPixels) {
    std::vector<uint32_t> first(64 * 48, 0x00102030), newest(64 * 48, 0x00A0B0C0);
    newest[5 * 64 + 7] = 0x00FF0000;
    display->present(kWindow, first.data(), 64, 48, 64);
    PresentAndShow(kWindow, newest, 64, 48);
    EXPECT_EQ(PixelOf(Shown(), 0, 0), 0x00A0B0C0u);
    EXPECT_EQ(PixelOf(Shown(), 7, 5), 0x00FF0000u);
    EXPECT_EQ(PixelOf(Shown(), 63, 47), 0x00A0B0C0u);
}

// Whether a wait of a minute ended long before its time: something ended
// it, not its timeout.
template <typename Waiting>
bool EndsEarly(Waiting waiting) {
    const auto start = std::chrono::steady_clock::now();
    waiting();
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
}

// The core keeps the pace: the backend copies every frame it is given at
// once (the pixels are the core's only during the call), so the second of
// two frames in a row is the one shown, and the first's buffer may be
// overwritten as soon as `present` returns.
TEST_F(Sdl2Display, EveryPresentIsCopiedAtOnce) {
    std::vector<uint32_t> first(64 * 48, 0x00102030), second(64 * 48, 0x00405060);
    display->present(kWindow, first.data(), 64, 48, 64);
    display->present(kWindow, second.data(), 64, 48, 64);
    std::fill(second.begin(), second.end(), 0x00FFFFFFu);
    FlushSdl2Display();
    EXPECT_EQ(PixelOf(Shown(), 10, 10), 0x00405060u);
}

TEST_F(Sdl2Display, WakeEndsAWaitAlsoWhenItCameFirst) {
    display->wake();
    EXPECT_TRUE(EndsEarly([&] { display->wait(60'000); })) << "the earlier wake counts";
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display->wake();
    });
    EXPECT_TRUE(EndsEarly([&] { display->wait(60'000); }));
    waker.join();
}

TEST_F(Sdl2Display, AnEventEndsAWait) {
    PushClose(Shown());
    std::thread flusher([&] { FlushSdl2Display(); });  // the display thread takes the event
    EXPECT_TRUE(EndsEarly([&] { display->wait(60'000); }));
    flusher.join();
    DisplayEvent event{};
    ASSERT_TRUE(display->poll_event(&event));
    EXPECT_EQ(event.kind, Kind::kCloseRequest);
}

// Several top-level windows at once: each has its own SDL window, its own
// pixels and its own requests, and hiding one leaves the other.
TEST_F(Sdl2Display, ShowsSeveralWindowsEachWithItsOwnPixelsAndRequests) {
    ASSERT_TRUE(display->show_window(kOther, "Second", 300, 80, 32, 32));
    Drain();
    SDL_Window* first = Shown("Brindle");
    SDL_Window* second = Shown("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    PresentAndShow(kWindow, std::vector<uint32_t>(64 * 48, 0x00112233), 64, 48);
    PresentAndShow(kOther, std::vector<uint32_t>(32 * 32, 0x00445566), 32, 32);
    EXPECT_EQ(PixelOf(first, 3, 3), 0x00112233u);
    EXPECT_EQ(PixelOf(second, 3, 3), 0x00445566u);

    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE, 0, second);
    PushClose(first);
    DisplayEvent key{}, close{};
    ASSERT_TRUE(Poll(&key));
    ASSERT_TRUE(Poll(&close));
    EXPECT_EQ(key.window, kOther);
    EXPECT_EQ(close.kind, Kind::kCloseRequest);
    EXPECT_EQ(close.window, kWindow);

    display->hide_window(kWindow);
    EXPECT_EQ(Shown("Brindle"), nullptr);
    PresentAndShow(kOther, std::vector<uint32_t>(32 * 32, 0x00778899), 32, 32);
    EXPECT_EQ(PixelOf(Shown("Second"), 3, 3), 0x00778899u);
}

// Another client destroying one of the windows (xdotool windowclose): that
// window is asked to close, as by the window manager, and the X errors
// SDL's further requests about it bring (presenting, hiding, closing the
// display) end nothing; the other window goes on.
TEST_F(Sdl2Display, AWindowDestroyedByAnotherClientIsAskedToClose) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xdotool";
    ASSERT_TRUE(display->show_window(kOther, "Second", 300, 80, 32, 32));
    Drain();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(Shown("Brindle"), &info), SDL_TRUE);
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    const std::string close =
        "xdotool windowclose " + std::to_string(static_cast<unsigned long>(info.info.x11.window));
    ASSERT_EQ(std::system(close.c_str()), 0);

    // SDL finds out at its next request for the window: a presentation.
    const std::vector<uint32_t> pixels(64 * 48, 0x00ABCDEF);
    DisplayEvent event{};
    bool asked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!asked && std::chrono::steady_clock::now() < deadline) {
        display->present(kWindow, pixels.data(), 64, 48, 64);
        display->wait(50);
        while (display->poll_event(&event)) {
            // The window's going also shows as its unmapping (minimised).
            if (event.kind == Kind::kMinimized || event.kind == Kind::kFocusLost)
                continue;
            EXPECT_EQ(event.kind, Kind::kCloseRequest);
            EXPECT_EQ(event.window, kWindow);
            asked = asked || (event.kind == Kind::kCloseRequest && event.window == kWindow);
        }
    }
    ASSERT_TRUE(asked) << "no close request for the destroyed window";

    display->hide_window(kWindow);
    PresentAndShow(kOther, std::vector<uint32_t>(32 * 32, 0x00445566), 32, 32);
    EXPECT_EQ(PixelOf(Shown("Second"), 3, 3), 0x00445566u);
    display->close();  // reads the errors still on their way; the process goes on
    display = nullptr;
#else
    GTEST_SKIP() << "SDL without X11";
#endif
}

// The session's quit asks every window to close.
TEST_F(Sdl2Display, AQuitClosesEveryWindow) {
    ASSERT_TRUE(display->show_window(kOther, "Second", 300, 80, 32, 32));
    Drain();
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    DisplayEvent a{}, b{};
    ASSERT_TRUE(Poll(&a));
    ASSERT_TRUE(Poll(&b));
    EXPECT_EQ(a.kind, Kind::kCloseRequest);
    EXPECT_EQ(b.kind, Kind::kCloseRequest);
    EXPECT_EQ(a.window + b.window, kWindow + kOther);
    EXPECT_NE(a.window, b.window);
}

}  // namespace
