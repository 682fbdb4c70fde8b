// The window wrapper: composite operations through their virtual parts,
// positioning of real windows, Destroy in all its states, the object link's
// slot.
#include <climits>
#include <cstdint>
#include <vector>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

using WindowTest = KelpieTest;

struct PositionCall {
    int x, y, cx, cy;
    UINT flags;
};

// Answers GetWindowRect with a set rectangle and records the five-value
// SetWindowPos, the two virtual operations the composite ones build on.
class PositionProbe : public _KpWindow {
public:
    BOOL GetWindowRect(RECT* rect) override {
        *rect = windowRect;
        return windowRectResult;
    }
    BOOL SetWindowPos(int x, int y, int cx, int cy, UINT flags) override {
        calls.push_back({x, y, cx, cy, flags});
        return 77;
    }
    using _KpWindow::SetWindowPos;

    RECT windowRect = {};
    BOOL windowRectResult = 1;
    std::vector<PositionCall> calls;
};

TEST_F(WindowTest, SetSizeKeepsPositionAndZOrder) {
    PositionProbe probe;
    EXPECT_EQ(probe.SetSize(300, 200), 77);
    ASSERT_EQ(probe.calls.size(), 1u);
    const PositionCall& call = probe.calls[0];
    EXPECT_EQ(call.cx, 300);
    EXPECT_EQ(call.cy, 200);
    EXPECT_EQ(call.flags, static_cast<UINT>(SWP_NOMOVE | SWP_NOZORDER));
}

TEST_F(WindowTest, SetWindowRectPassesEdgesAsPositionAndSize) {
    PositionProbe probe;
    EXPECT_EQ(probe.SetWindowRect(10, 20, 110, 70), 77);
    ASSERT_EQ(probe.calls.size(), 1u);
    const PositionCall& call = probe.calls[0];
    EXPECT_EQ(call.x, 10);
    EXPECT_EQ(call.y, 20);
    EXPECT_EQ(call.cx, 100);
    EXPECT_EQ(call.cy, 50);
    EXPECT_EQ(call.flags, static_cast<UINT>(SWP_NOZORDER));
}

// Edges as far apart as 32 bits allow give a wrapped size, not an overflow.
TEST_F(WindowTest, SetWindowRectWrapsSizesOfFarApartEdges) {
    PositionProbe probe;
    probe.SetWindowRect(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].cx, -1);
    EXPECT_EQ(probe.calls[0].cy, 1);
}

// The _KpRect form calls Win32 itself, not the virtual five-value form.
TEST_F(WindowTest, RectFormOfSetWindowPosBypassesTheVirtualForm) {
    PositionProbe probe;
    probe.SetWindowPos(_KpRect{10, 20, 100, 50}, SWP_NOZORDER);
    EXPECT_TRUE(probe.calls.empty());
}

// Centring halves the screen and the window separately, unsigned: an odd
// window width rounds its own half down, and a window wider than the screen
// gets a negative position. Natively each case sets the full-screen area it
// names; elsewhere an axis is checked where the system's area matches. On
// the suites' 1280 x 1024 display Wine reports a full-screen area of
// 1280 x 1035, so every case has an axis that runs under Wine: the even
// cases across, the odd ones down.
struct CenterCase {
    const char* name;
    int screenWidth, screenHeight;  // the full-screen client area
    int size;                       // outer width and height of the window
    int x, y;                       // the place Center gives
};

// Names the case in test listings.
void PrintTo(const CenterCase& c, std::ostream* os) {
    *os << c.name;
}

class CenterTest : public KelpieTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(CenterTest, HalvesEachTermBeforeSubtracting) {
    const CenterCase& c = GetParam();
#if !defined(_WIN32)
    brindle::platform::testing::SetSystemMetric(SM_CXFULLSCREEN, c.screenWidth);
    brindle::platform::testing::SetSystemMetric(SM_CYFULLSCREEN, c.screenHeight);
#endif
    const int width = GetSystemMetrics(SM_CXFULLSCREEN);
    const int height = GetSystemMetrics(SM_CYFULLSCREEN);
    const bool checkX = width == c.screenWidth;
    const bool checkY = height == c.screenHeight;
    if (!checkX && !checkY)
        GTEST_SKIP() << "the full-screen area here is " << width << " x " << height
                     << ", which the system sets; the case needs a width of " << c.screenWidth
                     << " or a height of " << c.screenHeight;

    PositionProbe probe;
    probe.windowRect = RECT{-7, 13, -7 + c.size, 13 + c.size};
    EXPECT_EQ(probe.Center(), 77);
    ASSERT_EQ(probe.calls.size(), 1u);
    const PositionCall& call = probe.calls[0];
    if (checkX) {
        EXPECT_EQ(call.x, c.x);
    }
    if (checkY) {
        EXPECT_EQ(call.y, c.y);
    }
    EXPECT_EQ(call.cx, c.size);
    EXPECT_EQ(call.cy, c.size);
    EXPECT_EQ(call.flags, static_cast<UINT>(SWP_NOZORDER));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CenterTest,
    ::testing::Values(CenterCase{"OddWindow", 1280, 1280, 651, 315, 315},
                      CenterCase{"OddScreen", 1279, 1035, 651, 314, 192},
                      CenterCase{"EvenBoth", 1280, 1280, 640, 320, 320},
                      CenterCase{"WiderThanScreen", 1280, 1280, 3000, -860, -860},
                      CenterCase{"OnePixel", 1279, 1035, 1, 639, 517}),
    [](const ::testing::TestParamInfo<CenterCase>& info) { return info.param.name; });

// With no window rectangle Center goes on with 0 x 0.
TEST_F(WindowTest, CenterGoesOnWithZeroSizeWhenTheRectangleFails) {
    PositionProbe probe;
    probe.windowRect = RECT{5, 5, 5, 5};
    probe.windowRectResult = 0;
    probe.Center();
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].cx, 0);
    EXPECT_EQ(probe.calls[0].cy, 0);
    EXPECT_EQ(probe.calls[0].x, GetSystemMetrics(SM_CXFULLSCREEN) / 2);
}

// Records the virtual operations Destroy goes through.
class DestroyProbe : public _KpWindow {
public:
    BOOL IsWindow() override {
        ++isWindowCalls;
        return _KpWindow::IsWindow();
    }
    LONG SetWindowLong(int index, LONG value) override {
        writes.push_back({index, value});
        return _KpWindow::SetWindowLong(index, value);
    }

    int isWindowCalls = 0;
    std::vector<std::pair<int, LONG>> writes;
};

TEST_F(WindowTest, DestroyWithoutAWindowTouchesNothing) {
    DestroyProbe probe;
    EXPECT_EQ(probe.Destroy(), 0);
    EXPECT_EQ(probe.isWindowCalls, 1);
    EXPECT_TRUE(probe.writes.empty());
    EXPECT_EQ(probe.hWnd, nullptr);
}

// Creates a window with no link to any object, of a class of our own. The
// class is registered for each test (our platform starts each test without
// classes; on Win32 the later registrations find it already there).
HWND CreatePlainWindow() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KelpieTestPlain";
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "KelpieTestPlain", "plain", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST_F(WindowTest, DestroyCutsTheLinkThenDestroysAndClears) {
    DestroyProbe probe;
    probe.hWnd = CreatePlainWindow();
    ASSERT_NE(probe.hWnd, nullptr);
    const HWND window = probe.hWnd;
    EXPECT_NE(probe.Destroy(), 0);
    ASSERT_EQ(probe.writes.size(), 1u);
    EXPECT_EQ(probe.writes[0].first, -21);
    EXPECT_EQ(probe.writes[0].second, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(probe.hWnd, nullptr);

    // A second Destroy finds nothing.
    probe.writes.clear();
    EXPECT_EQ(probe.Destroy(), 0);
    EXPECT_TRUE(probe.writes.empty());
}

TEST_F(WindowTest, DestroyOfAWindowDestroyedElsewhereOnlyClears) {
    DestroyProbe probe;
    probe.hWnd = CreatePlainWindow();
    ASSERT_NE(probe.hWnd, nullptr);
    ASSERT_TRUE(DestroyWindow(probe.hWnd));
    EXPECT_EQ(probe.Destroy(), 0);
    EXPECT_TRUE(probe.writes.empty());
    EXPECT_EQ(probe.hWnd, nullptr);
}

// The destructor destroys the window it still has.
TEST_F(WindowTest, DestructorDestroysTheWindow) {
    HWND window = nullptr;
    {
        _KpWindow wrapper;
        wrapper.hWnd = CreatePlainWindow();
        window = wrapper.hWnd;
        ASSERT_NE(window, nullptr);
    }
    EXPECT_FALSE(IsWindow(window));
}

// The link is a full pointer; the 32-bit write of 0 that Destroy makes
// clears all of it, also where pointers are 64 bits wide.
TEST_F(WindowTest, ThirtyTwoBitZeroClearsAPointerSizedLink) {
    _KpWindow wrapper;
    wrapper.hWnd = CreatePlainWindow();
    ASSERT_NE(wrapper.hWnd, nullptr);
    const LONG_PTR wide = sizeof(LONG_PTR) > 4 ? static_cast<LONG_PTR>(0x7A5B3C4D5E6F) : 0x5E6F7A8B;
    SetWindowLongPtrA(wrapper.hWnd, GWLP_USERDATA, wide);
    ASSERT_EQ(GetWindowLongPtrA(wrapper.hWnd, GWLP_USERDATA), wide);
    wrapper.SetWindowLong(GWLP_USERDATA, 0);
    EXPECT_EQ(GetWindowLongPtrA(wrapper.hWnd, GWLP_USERDATA), 0);
}

class RealWindowTest : public KelpieTest {
protected:
    void SetUp() override {
        KelpieTest::SetUp();
        ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "real", nullptr, nullptr), 1);
    }

    RECT WindowRect() {
        RECT rect = {};
        EXPECT_NE(GetWindowRect(window.hWnd, &rect), 0);
        return rect;
    }

    RecordingWindow window;
};

TEST_F(RealWindowTest, StartsAtTheOriginWithOuterSize100) {
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 100);
}

struct PlacementCase {
    const char* name;
    std::function<BOOL(_KpWindow&)> place;
    RECT expected;
};

// Names the case in test listings.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacementTest : public RealWindowTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacesTheWindow) {
    ASSERT_TRUE(window.SetWindowPos(33, 44, 120, 90, SWP_NOZORDER));
    EXPECT_NE(GetParam().place(window), 0);
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, GetParam().expected.left);
    EXPECT_EQ(rect.top, GetParam().expected.top);
    EXPECT_EQ(rect.right, GetParam().expected.right);
    EXPECT_EQ(rect.bottom, GetParam().expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PlacementTest,
    ::testing::Values(
        PlacementCase{"SetWindowRect",
                      [](_KpWindow& w) { return w.SetWindowRect(10, 20, 110, 70); },
                      RECT{10, 20, 110, 70}},
        PlacementCase{"RectForm",
                      [](_KpWindow& w) {
                          return w.SetWindowPos(_KpRect{10, 20, 100, 50}, SWP_NOZORDER);
                      },
                      RECT{10, 20, 110, 70}},
        PlacementCase{"FiveValueForm",
                      [](_KpWindow& w) { return w.SetWindowPos(10, 20, 100, 50, SWP_NOZORDER); },
                      RECT{10, 20, 110, 70}},
        PlacementCase{"SetSize", [](_KpWindow& w) { return w.SetSize(300, 200); },
                      RECT{33, 44, 333, 244}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(RealWindowTest, CenterPlacesTheRealWindow) {
#if !defined(_WIN32)
    brindle::platform::testing::SetSystemMetric(SM_CXFULLSCREEN, 1280);
    brindle::platform::testing::SetSystemMetric(SM_CYFULLSCREEN, 1000);
#endif
    ASSERT_TRUE(window.SetSize(651, 301));
    EXPECT_NE(window.Center(), 0);
    const RECT rect = WindowRect();
    const int sw = GetSystemMetrics(SM_CXFULLSCREEN);
    const int sh = GetSystemMetrics(SM_CYFULLSCREEN);
    EXPECT_EQ(rect.left, sw / 2 - 325);
    EXPECT_EQ(rect.top, sh / 2 - 150);
    EXPECT_EQ(rect.right - rect.left, 651);
    EXPECT_EQ(rect.bottom - rect.top, 301);
}

TEST_F(RealWindowTest, ClientRectByValueIsOriginAndSize) {
    RECT client = {};
    ASSERT_NE(window.GetClientRect(&client), 0);
    const _KpRect rect = window.GetClientRect();
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, client.right);
    EXPECT_EQ(rect.height, client.bottom);
    EXPECT_GT(rect.width, 0);
}

TEST_F(WindowTest, ClientRectByValueWithoutAWindowIsZero) {
    _KpWindow wrapper;
    const _KpRect rect = wrapper.GetClientRect();
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(rect.height, 0);
}

TEST_F(RealWindowTest, StylesAreReadFromTheirIndices) {
    EXPECT_EQ(window.GetStyle(), GetWindowLongA(window.hWnd, GWL_STYLE));
    EXPECT_EQ(window.GetExStyle(), GetWindowLongA(window.hWnd, GWL_EXSTYLE));
    EXPECT_NE(static_cast<DWORD>(window.GetStyle()) & WS_POPUP, 0u);
}

TEST_F(RealWindowTest, TextGoesThroughTheAnsiCalls) {
    ASSERT_NE(window.SetWindowText("Kelpie text"), 0);
    char buffer[32] = {};
    EXPECT_EQ(window.GetWindowText(buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "Kelpie text");
}

// SetParent hands over the other wrapper's handle, or null (the desktop),
// and answers the previous parent.
TEST_F(WindowTest, SetParentPassesTheParentsHandleOrNull) {
    RecordingWindow first, second, child;
    ASSERT_EQ(first.Create(WS_POPUP, 0, nullptr, "first", nullptr, nullptr), 1);
    ASSERT_EQ(second.Create(WS_POPUP, 0, nullptr, "second", nullptr, nullptr), 1);
    ASSERT_EQ(child.Create(WS_CHILD, 0, nullptr, "child", &first, nullptr), 1);
    EXPECT_EQ(child.SetParent(&second), first.hWnd);
    EXPECT_EQ(child.SetParent(nullptr), second.hWnd);
    EXPECT_EQ(child.SetParent(&first), GetDesktopWindow());
    EXPECT_EQ(GetParent(child.hWnd), first.hWnd);
}

}  // namespace
}  // namespace kelpie_test
