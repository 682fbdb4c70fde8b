// The real WinMain, run in process on the headless display: what the window
// shows pass by pass, how a close ends it, start-up and opening failures,
// and that nothing is left alive afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/BrindleApp.h"
#include "platform/native/testing/testing.h"
#include "texture/texture.h"

namespace hooks = brindle::platform::testing;
using hooks::Call;

namespace {

constexpr int kClient = 640;
constexpr int kTile = 128;

struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

Picture ReadPicture(HWND window) {
    Picture p;
    EXPECT_TRUE(hooks::ReadClientPixels(window, &p.pixels, &p.width, &p.height));
    return p;
}

std::vector<brindle::Pixel> Texture(uint64_t index) {
    std::vector<brindle::Pixel> texture(brindle::kTexelCount);
    brindle::SynthesizeTexture(brindle::TextureParametersAt(index), texture.data());
    return texture;
}

// The 128 x 128 block of `p` whose top-left corner is (x, y).
std::vector<uint32_t> TileAt(const Picture& p, int x, int y) {
    std::vector<uint32_t> tile;
    tile.reserve(brindle::kTexelCount);
    for (int row = 0; row < kTile; ++row) {
        const uint32_t* start = p.pixels.data() + (y + row) * p.width + x;
        tile.insert(tile.end(), start, start + kTile);
    }
    return tile;
}

// Whether `before` and `after` differ anywhere outside the tile at (x, y).
bool ChangedOutsideTile(const Picture& before, const Picture& after, int x, int y) {
    for (int row = 0; row < after.height; ++row) {
        for (int col = 0; col < after.width; ++col) {
            const bool inside = col >= x && col < x + kTile && row >= y && row < y + kTile;
            const size_t i = static_cast<size_t>(row) * after.width + col;
            if (!inside && before.pixels[i] != after.pixels[i])
                return true;
        }
    }
    return false;
}

// Runs WinMain with observers that follow each pass: the texture hand-over
// counts passes, each draw is checked against the sequence the moment it is
// made, and the picture after the last pump is kept. `onPass(n)` runs right
// after the texture of pass n (counted from 1) was handed over.
class WinMainRun : public testing::Test {
protected:
    void SetUp() override {
        hooks::Reset();
        baseline = hooks::Live();
    }
    void TearDown() override { hooks::Reset(); }

    int Run(std::function<void(int pass)> onPass) {
        hooks::SetObserver(Call::kSetBitmapBits, [this, onPass] {
            ++passes;
            if (closeRequested)
                ++texturesAfterClose;
            if (window == nullptr)
                window = GetActiveWindow();
            if (onPass)
                onPass(passes);
        });
        // Draw makes its memory context right before its copy: the picture
        // then is what the copy starts from.
        hooks::SetObserver(Call::kCreateCompatibleDC, [this] {
            if (window != nullptr)
                beforeDraw = ReadPicture(window);
        });
        hooks::SetObserver(Call::kBitBlt, [this] { CheckDraw(); });
        hooks::SetObserver(Call::kPeekMessageA, [this] {
            if (window != nullptr && IsWindow(window))
                last = ReadPicture(window);
        });
        char commandLine[] = "";
        int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
        hooks::ClearObservers();
        return code;
    }

    void RequestClose() {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(hooks::RequestClose(window));
        closeRequested = true;
    }

    // Pass n (from 0) draws texture n at tile n mod 25 and nothing else.
    // Observers see completed copies only: a copy made to fail is checked by
    // its test.
    void CheckDraw() {
        ++draws;
        const uint32_t n = static_cast<uint32_t>(passes - 1);
        const int x = static_cast<int>(n % 5) * kTile;
        const int y = static_cast<int>((n / 5) % 5) * kTile;
        Picture after = ReadPicture(window);
        ASSERT_EQ(after.width, kClient);
        ASSERT_EQ(after.height, kClient);
        ASSERT_EQ(beforeDraw.pixels.size(), after.pixels.size());
        EXPECT_EQ(TileAt(after, x, y), Texture(n))
            << "pass " << n << " at (" << x << ", " << y << ")";
        EXPECT_FALSE(ChangedOutsideTile(beforeDraw, after, x, y)) << "pass " << n;
    }

    hooks::LiveCounts baseline{};
    HWND window = nullptr;
    int passes = 0;
    int draws = 0;
    bool closeRequested = false;
    int texturesAfterClose = 0;
    Picture beforeDraw, last;
};

void ExpectNothingAlive(const hooks::LiveCounts& baseline) {
    hooks::LiveCounts now = hooks::Live();
    EXPECT_EQ(now.windows, baseline.windows);
    EXPECT_EQ(now.dcs, baseline.dcs) << "a device context was not given back";
    EXPECT_EQ(now.bitmaps, baseline.bitmaps);
}

TEST_F(WinMainRun, CloseDuringTheFirstPassLeavesOneTextureDrawn) {
    int code = Run([this](int pass) {
        if (pass == 1)
            RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(texturesAfterClose, 0);
    ExpectNothingAlive(baseline);
}

// After 26 passes every tile was drawn after the first pump, whatever the
// window's first repaint cleared: tile 0 shows texture 25 (it replaced
// texture 0), tiles 1 to 24 textures 1 to 24.
TEST_F(WinMainRun, After26PassesTheTilesHoldTheLatestTextures) {
    int code = Run([this](int pass) {
        if (pass == 26)
            RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(passes, 26);
    EXPECT_EQ(texturesAfterClose, 0);
    ASSERT_EQ(last.width, kClient);
    for (int k = 0; k < 25; ++k) {
        const uint64_t expected = k == 0 ? 25 : static_cast<uint64_t>(k);
        EXPECT_EQ(TileAt(last, (k % 5) * kTile, (k / 5) * kTile), Texture(expected))
            << "tile " << k;
    }
    ExpectNothingAlive(baseline);
}

TEST_F(WinMainRun, OpensATitledCentredWindowWithA640By640ClientArea) {
    RECT client{}, outer{};
    std::string title;
    LONG style = 0;
    Run([&](int pass) {
        if (pass != 1)
            return;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        char text[64] = {};
        GetWindowTextA(window, text, sizeof text);
        title = text;
        style = GetWindowLongA(window, GWL_STYLE);
        RequestClose();
    });
    EXPECT_EQ(title, "Brindle");
    EXPECT_EQ(client.right - client.left, kClient);
    EXPECT_EQ(client.bottom - client.top, kClient);
    EXPECT_EQ(style & (WS_VISIBLE | WS_SYSMENU), WS_VISIBLE | WS_SYSMENU);
    // Centred in the full-screen client area, to within the halving.
    const int sw = GetSystemMetrics(SM_CXFULLSCREEN), sh = GetSystemMetrics(SM_CYFULLSCREEN);
    EXPECT_NEAR(outer.left + outer.right, sw, 1);
    EXPECT_NEAR(outer.top + outer.bottom, sh, 1);
}

// Someone else's WM_QUIT ends one pump; only the window's close ends the loop.
struct StrayQuitCase {
    const char* name;
    void (*post)();
};

class StrayQuit : public WinMainRun, public testing::WithParamInterface<StrayQuitCase> {};

TEST_P(StrayQuit, EndsAPumpButNotTheLoop) {
    int code = Run([this](int pass) {
        if (pass == 3)
            GetParam().post();
        if (pass == 6)
            RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(passes, 6);
    EXPECT_EQ(texturesAfterClose, 0);
    ExpectNothingAlive(baseline);
}

INSTANTIATE_TEST_SUITE_P(
    Posters, StrayQuit,
    testing::Values(StrayQuitCase{"PostQuitMessage", [] { PostQuitMessage(7); }},
                    StrayQuitCase{"PostThreadMessageA",
                                  [] { PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 9, 0); }}),
    [](const testing::TestParamInfo<StrayQuitCase>& info) { return info.param.name; });

// Alt+F4 reaches the window as keys; the default handling closes it.
TEST_F(WinMainRun, AltF4EndsTheProgramWithCodeZero) {
    int code = Run([this](int pass) {
        if (pass != 2)
            return;
        hooks::KeyDown(window, VK_MENU, true);
        hooks::KeyDown(window, VK_F4, true);
        closeRequested = true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(texturesAfterClose, 0);
}

// Start-up failures: −1, no window, nothing left.
struct StartupFaultCase {
    const char* name;
    Call call;
    size_t boxes;  // the framework reports a failed registration, not the controls
};

class StartupFault : public WinMainRun, public testing::WithParamInterface<StartupFaultCase> {};

TEST_P(StartupFault, ReturnsMinusOneAndOpensNoWindow) {
    int windowsCreated = 0;
    hooks::SetObserver(Call::kCreateWindowExA, [&] { ++windowsCreated; });
    hooks::InjectFault(GetParam().call, ERROR_NOT_ENOUGH_MEMORY);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT), -1);
    EXPECT_EQ(windowsCreated, 0);
    EXPECT_EQ(hooks::TakeMessageBoxes().size(), GetParam().boxes);
    ExpectNothingAlive(baseline);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StartupFault,
    testing::Values(StartupFaultCase{"RegisterClassExA", Call::kRegisterClassExA, 1},
                    StartupFaultCase{"InitCommonControlsEx", Call::kInitCommonControlsEx, 0}),
    [](const testing::TestParamInfo<StartupFaultCase>& info) { return info.param.name; });

// Opening failures: no invisible loop, but a non-zero exit and one line on
// stderr, with the window (if any) gone and nothing leaked.
struct OpenFaultCase {
    const char* name;
    Call call;
    const char* message;
};

class OpenFault : public WinMainRun, public testing::WithParamInterface<OpenFaultCase> {};

TEST_P(OpenFault, EndsWithAnErrorInsteadOfLooping) {
    hooks::InjectFault(GetParam().call, ERROR_NOT_ENOUGH_MEMORY);
    testing::internal::CaptureStderr();
    int code = Run(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitCannotRun);
    EXPECT_EQ(passes, 0) << "no texture is made for a window that cannot show it";
    // The program's own line comes last, after anything the framework's
    // report printed.
    const std::string line = std::string("brindle: ") + GetParam().message + "\n";
    ASSERT_GE(err.size(), line.size());
    EXPECT_EQ(err.substr(err.size() - line.size()), line);
    EXPECT_TRUE(err.size() == line.size() || err[err.size() - line.size() - 1] == '\n') << err;
    ExpectNothingAlive(baseline);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OpenFault,
    testing::Values(OpenFaultCase{"CreateWindowExA", Call::kCreateWindowExA,
                                  "the window could not be created"},
                    OpenFaultCase{"CreateCompatibleBitmap", Call::kCreateCompatibleBitmap,
                                  "the texture bitmap could not be created"},
                    OpenFaultCase{"GetObjectA", Call::kGetObjectA,
                                  "the texture bitmap's format could not be read"}),
    [](const testing::TestParamInfo<OpenFaultCase>& info) { return info.param.name; });

TEST_F(WinMainRun, AFailedWindowCreationIsReportedByTheFramework) {
    hooks::InjectFault(Call::kCreateWindowExA, ERROR_NOT_ENOUGH_MEMORY);
    testing::internal::CaptureStderr();
    Run(nullptr);
    testing::internal::GetCapturedStderr();
    std::vector<hooks::ShownMessageBox> boxes = hooks::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kelpie Framework Error");
}

// A failed draw is ignored: it changes nothing, is not tried again, and the
// next pass goes on and draws its own tile.
TEST_F(WinMainRun, AFailedDrawIsIgnored) {
    Picture beforeFailedDraw, afterFailedDraw;
    int code = Run([&](int pass) {
        if (pass == 2)
            hooks::InjectFault(Call::kBitBlt, ERROR_INVALID_HANDLE);
        if (pass == 3) {
            // Pass 2's copy failed and its pump is over: the picture its
            // copy started from is still the one shown.
            beforeFailedDraw = beforeDraw;
            afterFailedDraw = ReadPicture(window);
        }
        if (pass == 4)
            RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(draws, 3) << "the three copies that did not fail, each checked as it was made";
    ASSERT_EQ(afterFailedDraw.width, kClient);
    ASSERT_EQ(beforeFailedDraw.pixels.size(), afterFailedDraw.pixels.size());
    EXPECT_TRUE(beforeFailedDraw.pixels == afterFailedDraw.pixels)
        << "the failed copy of pass 2 changed the picture";
    ExpectNothingAlive(baseline);
}

}  // namespace
