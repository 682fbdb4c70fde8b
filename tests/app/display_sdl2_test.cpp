// The SDL2 display on a real X display: what the user's keys and close
// requests become, the window it shows, and the pixels it presents. Events
// are pushed into SDL's own queue, as SDL's X11 driver would queue them.
// The display does its SDL work on a thread of its own: before reading back
// what it did, the test waits for it with FlushSdl2Display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/native/display.h"
#include "platform/native/display_sdl2.h"

namespace {

using brindle::platform::DisplayBackend;
using brindle::platform::DisplayEvent;
using Kind = DisplayEvent::Kind;

constexpr uint64_t kWindow = 42;

class Sdl2Display : public testing::Test {
protected:
    void SetUp() override {
        display = brindle::platform::Sdl2Display();
        ASSERT_NE(display, nullptr);
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(display->open());
        ASSERT_TRUE(display->show_window(kWindow, "Brindle", 100, 80, 64, 48));
        Drain();
    }
    void TearDown() override {
        if (display != nullptr)
            display->close();
    }

    // Lets the window's own start-up events pass.
    void Drain() {
        DisplayEvent event;
        for (int i = 0; i < 20; ++i) {
            while (display->poll_event(&event)) {
            }
            SDL_Delay(2);
        }
    }

    static SDL_Window* ShownWindow() {
        for (uint32_t id = 1; id < 64; ++id) {
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                return w;
        }
        return nullptr;
    }

    static void PushKey(uint32_t type, SDL_Keycode key, uint16_t mod, uint8_t repeat = 0) {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(ShownWindow());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    bool Poll(DisplayEvent* event) {
        brindle::platform::FlushSdl2Display();  // the pushed events reach the display's queue
        for (int i = 0; i < 20; ++i) {
            if (display->poll_event(event))
                return true;
            SDL_Delay(1);
        }
        return false;
    }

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
                    KeyCase{"RightCtrl", SDLK_RCTRL, 0x11},
                    KeyCase{"LeftShift", SDLK_LSHIFT, 0x10}),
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
    PushKey(SDL_KEYDOWN, SDLK_CAPSLOCK, KMOD_NONE);
    PushKey(SDL_KEYDOWN, SDLK_b, KMOD_NONE);
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_EQ(event.key, 0x42u) << "the unmapped key is skipped, the next one comes";
}

TEST_F(Sdl2Display, TheWindowManagersCloseIsACloseRequest) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(ShownWindow());
    SDL_PushEvent(&e);
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_EQ(event.kind, Kind::kCloseRequest);
    EXPECT_EQ(event.window, kWindow);
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT: the window closes as the
// user's close would.
TEST_F(Sdl2Display, AQuitFromASignalClosesTheWindow) {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    DisplayEvent event{};
    ASSERT_TRUE(Poll(&event));
    EXPECT_EQ(event.kind, Kind::kCloseRequest);
    EXPECT_EQ(event.window, kWindow);
}

TEST_F(Sdl2Display, ShowsTheWindowWithItsTitleAndFixedClientSize) {
    SDL_Window* w = ShownWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Brindle");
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
    display->present(kWindow, newest.data(), 64, 48, 64);
    SDL_Delay(40);
    DisplayEvent event;
    while (display->poll_event(&event)) {
    }
    brindle::platform::FlushSdl2Display();  // the display thread has shown what it was given
    SDL_Surface* surface = SDL_GetWindowSurface(ShownWindow());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
        uint8_t r, g, b;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    };
    EXPECT_EQ(pixel(0, 0), 0x00A0B0C0u);
    EXPECT_EQ(pixel(7, 5), 0x00FF0000u);
    EXPECT_EQ(pixel(63, 47), 0x00A0B0C0u);
}

}  // namespace
