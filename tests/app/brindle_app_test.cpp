// BrindleApp's own pieces on a live window: its window procedure and its
// texture hand-over. Built natively (headless display) and for Windows, where
// it runs against the real Win32 under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/BrindleApp.h"
#include "texture/random.h"
#include "texture/texture.h"

namespace {

// The default class is registered once per process, as WinMain does.
class Framework : public testing::Environment {
public:
    void SetUp() override { initialized = _KpInitialize() == 1; }
    static inline bool initialized = false;
};

const testing::Environment* const kFramework = testing::AddGlobalTestEnvironment(new Framework);

// A BrindleApp with a hidden window of the default class, as Run makes it
// but without the loop.
class BrindleAppWindow : public testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        // Under Wine the windows need an X display.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
#endif
        ASSERT_TRUE(Framework::initialized);
        ASSERT_EQ(app.Create(WS_SYSMENU, 0, nullptr, "Brindle", nullptr, nullptr), 1);
        DropQueuedMessages();
    }

    static void DropQueuedMessages() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The WM_QUIT waiting in the thread's queue, if any.
    static bool TakeQuit(WPARAM* code) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            return false;
        *code = msg.wParam;
        return true;
    }

    BrindleApp app;
};

TEST_F(BrindleAppWindow, CloseSetsQuitAndPostsQuitZeroButKeepsTheWindow) {
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(SendMessageA(app.hWnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(app.quit);
    WPARAM code = 99;
    ASSERT_TRUE(TakeQuit(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(IsWindow(app.hWnd)) << "the window stays until the object goes";
}

TEST_F(BrindleAppWindow, OtherMessagesGoToTheDefaultProcedure) {
    // DefWindowProcA answers the text length from the window's title.
    EXPECT_EQ(SendMessageA(app.hWnd, WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_FALSE(app.quit);
    WPARAM code = 0;
    EXPECT_FALSE(TakeQuit(&code));
}

// A message for another handle is a programming error that stops a
// debugger; without one attached the procedure goes on as usual.
TEST_F(BrindleAppWindow, AMessageForAnotherHandleStillGetsHandled) {
    BrindleApp other;
    ASSERT_EQ(other.Create(WS_SYSMENU, 0, nullptr, "Other", nullptr, nullptr), 1);
    EXPECT_EQ(app.WndProc(other.hWnd, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(app.WndProc(other.hWnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(app.quit);
    EXPECT_FALSE(other.quit);
}

TEST_F(BrindleAppWindow, DestroyingTheObjectDestroysItsWindow) {
    HWND window;
    {
        BrindleApp scoped;
        ASSERT_EQ(scoped.Create(WS_SYSMENU, 0, nullptr, "Brindle", nullptr, nullptr), 1);
        window = scoped.hWnd;
        ASSERT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}

// GenerateTexture hands the sequence's textures over, one per call, as the
// bytes they are in memory (blue, green, red, 0 per Pixel).
TEST_F(BrindleAppWindow, GenerateTextureCopiesTheNextTexturesIntoTheBitmap) {
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(app.bitmap.Create(screen, 128, 128), 1);
    ReleaseDC(nullptr, screen);
    BITMAP info = {};
    ASSERT_NE(GetObjectA(app.bitmap.handle, sizeof info, &info), 0);
    if (info.bmBitsPixel != 32)
        GTEST_SKIP() << "the screen is not 32-bit";

    brindle::SeedRandom(0);
    for (uint64_t n = 0; n < 3; ++n) {
        app.GenerateTexture();
        std::vector<brindle::Pixel> expected(brindle::kTexelCount);
        brindle::SynthesizeTexture(brindle::TextureParametersAt(n), expected.data());
        std::vector<brindle::Pixel> bits(brindle::kTexelCount);
        ASSERT_EQ(GetBitmapBits(app.bitmap.handle, static_cast<LONG>(brindle::kTextureBytes),
                                bits.data()),
                  static_cast<LONG>(brindle::kTextureBytes));
        EXPECT_EQ(bits, expected) << "texture " << n;
    }
}

}  // namespace
