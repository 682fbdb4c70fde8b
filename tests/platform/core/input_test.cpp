// Input as the display reports it, natively: what the mouse, the keys, the
// focus and the user's resizing become, message by message. The real
// system's answers for the same sequences are Windows' documented ones;
// under Wine the examples' end-to-end tests drive the same input.
#include <thread>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

namespace testing = brindle::platform::testing;

using InputTest = PlatformTest;

LPARAM Point(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

TEST_F(InputTest, AMoveIsHitTestedGivenItsCursorAndPosted) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    recorder_.Clear();
    ASSERT_TRUE(testing::MouseMove(hwnd, 12, 34));
    Pump();
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_NCHITTEST, kLParam, 0, Point(10 + 12, 20 + 34)},
                                 {WM_SETCURSOR, kWParam | kLParam, reinterpret_cast<WPARAM>(hwnd),
                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                 {WM_MOUSEMOVE, kPosted | kWParam | kLParam, 0, Point(12, 34)}}));
}

// A press on a window that is not active: the window is asked, activated
// by the click, then given its cursor and the press.
TEST_F(InputTest, APressActivatesAnInactiveWindowFirst) {
    HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 50, 50);
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(other, SW_SHOW);
    SetFocus(other);
    Pump();
    ASSERT_EQ(GetActiveWindow(), other);
    recorder_.Clear();
    ASSERT_TRUE(testing::MouseButton(hwnd, 0, true, 5, 6));
    Pump();
    EXPECT_TRUE(
        MatchesSequence(recorder_, {hwnd, other},
                        {{WM_NCHITTEST},
                         {WM_MOUSEACTIVATE, kWParam | kLParam, reinterpret_cast<WPARAM>(hwnd),
                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                         {WM_NCACTIVATE, kParent | kWParam, FALSE},
                         {WM_ACTIVATE, kParent | kWParam, WA_INACTIVE},
                         {WM_NCACTIVATE, kWParam, TRUE},
                         {WM_ACTIVATE, kWParam, WA_CLICKACTIVE},
                         {WM_KILLFOCUS, kParent | kDefProc},
                         {WM_SETFOCUS, kDefProc},
                         {WM_SETCURSOR, kLParam, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                         {WM_LBUTTONDOWN, kPosted | kWParam | kLParam, MK_LBUTTON, Point(5, 6)}}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    // An answer that eats the click keeps the press from the window.
    recorder_.answers[WM_MOUSEACTIVATE] = MA_NOACTIVATEANDEAT;
    SetFocus(other);
    Pump();
    recorder_.Clear();
    testing::MouseButton(hwnd, 1, true, 5, 6);
    Pump();
    EXPECT_EQ(recorder_.Count(WM_RBUTTONDOWN), 0);
    EXPECT_EQ(GetActiveWindow(), other);
}

// Captured, the window gets every move, outside it too, in its own signed
// client coordinates, without hit tests or cursors.
TEST_F(InputTest, CaptureRoutesTheMouseOutsideTheWindow) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(other, nullptr);
    Pump();
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    recorder_.Clear();
    testing::MouseMove(other, -30, 500);
    Pump();
    ASSERT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_MOUSEMOVE, kPosted}}));
    // `other` lies at the same place as `hwnd`.
    EXPECT_EQ(GET_X_LPARAM(recorder_.messages[0].lparam), -30);
    EXPECT_EQ(GET_Y_LPARAM(recorder_.messages[0].lparam), 500);
    recorder_.Clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_CAPTURECHANGED, kLParam, 0, 0}}));
}

// A second press soon and near is a double click, for a CS_DBLCLKS class
// only; a third starts again.
TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndThePlace) {
    WNDCLASSEXA double_clicks = {};
    double_clicks.cbSize = sizeof double_clicks;
    double_clicks.style = CS_DBLCLKS;
    double_clicks.lpfnWndProc = RecordingProc;
    double_clicks.hInstance = instance_;
    double_clicks.lpszClassName = "BrindleDoubleClicks";
    ASSERT_NE(RegisterClassExA(&double_clicks), 0);
    HWND hwnd = CreateWindowExA(0, "BrindleDoubleClicks", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr, instance_, nullptr);
    HWND plain = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    testing::UseFakeClock(true);
    const auto click = [&](HWND window, DWORD at, int x) {
        testing::SetFakeMilliseconds(at);
        testing::MouseButton(window, 0, true, x, 10);
        testing::MouseButton(window, 0, false, x, 10);
        Pump();
    };
    const auto presses = [&](HWND window) {
        std::vector<UINT> seen;
        for (const Recorded& r : recorder_.messages)
            if (r.hwnd == window && (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONDBLCLK))
                seen.push_back(r.message);
        return seen;
    };
    recorder_.Clear();
    click(hwnd, 1000, 10);
    click(hwnd, 1000 + GetDoubleClickTime() - 10, 11);  // soon and near
    click(hwnd, 1000 + GetDoubleClickTime(), 11);       // a third
    click(hwnd, 5000, 10);
    click(hwnd, 5050, 30);  // too far
    EXPECT_EQ(presses(hwnd), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN,
                                                WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    click(plain, 9000, 10);
    click(plain, 9050, 10);
    EXPECT_EQ(presses(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    DestroyWindow(hwnd);
    UnregisterClassA("BrindleDoubleClicks", instance_);
}

// The wheel turns for the focus window, in screen coordinates, with the
// buttons and keys held.
TEST_F(InputTest, TheWheelGoesToTheFocusWindow) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    testing::KeyDown(hwnd, VK_CONTROL);
    recorder_.Clear();
    testing::MouseWheel(hwnd, -2 * WHEEL_DELTA, 3, 4);
    Pump();
    const Recorded* wheel = recorder_.First(WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wparam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel->wparam), MK_CONTROL);
    EXPECT_EQ(GET_X_LPARAM(wheel->lparam), 13);
    EXPECT_EQ(GET_Y_LPARAM(wheel->lparam), 24);
}

// GetKeyState follows what the thread retrieved, GetAsyncKeyState the
// keys now; each side of Shift has its own state, and a key toggles.
TEST_F(InputTest, KeyStatesFollowTheInput) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    testing::KeyDown(hwnd, VK_SHIFT);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not retrieved yet";
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    Pump();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_LSHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_RSHIFT) & 0x8000, 0);
    // A press with Shift held says so.
    recorder_.Clear();
    testing::MouseButton(hwnd, 0, true, 1, 1);
    Pump();
    ASSERT_NE(recorder_.First(WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(recorder_.First(WM_LBUTTONDOWN)->wparam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    testing::KeyUp(hwnd, VK_SHIFT);
    Pump();
    EXPECT_EQ(GetKeyState(VK_SHIFT), 1) << "up, toggled by one press";
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
}

// The display's focus activates and deactivates the window.
TEST_F(InputTest, TheDisplaysFocusActivates) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    recorder_.Clear();
    testing::FocusChange(hwnd, false);
    Pump();
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_NCACTIVATE, kWParam, FALSE},
                                 {WM_ACTIVATE, kWParam, WA_INACTIVE},
                                 {WM_ACTIVATEAPP, kWParam, FALSE},
                                 {WM_KILLFOCUS}}));
    EXPECT_EQ(GetFocus(), nullptr);
    testing::FocusChange(hwnd, true);
    Pump();
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
}

// The user's resizing reaches the window as SetWindowPos does, within its
// tracking sizes.
TEST_F(InputTest, TheUsersResizingIsASetWindowPos) {
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 300, 200);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    recorder_.Clear();
    testing::UserResize(hwnd, 400, 250);
    Pump();
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 250);
    const Recorded* size = recorder_.First(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->lparam, MAKELPARAM(400, 250));
    EXPECT_GT(recorder_.Count(WM_GETMINMAXINFO), 0);
    EXPECT_EQ(recorder_.Count(WM_PAINT), 1) << "the part that grew is painted";
    testing::UserResize(hwnd, 1, 1);
    Pump();
    GetClientRect(hwnd, &client);
    RECT window = {};
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(window.right - window.left, GetSystemMetrics(SM_CXMINTRACK));
}

// A thread blocked in GetMessageA with a timer wakes for it.
TEST_F(InputTest, GetMessageWakesForATimer) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    ASSERT_NE(SetTimer(hwnd, 5, 20, nullptr), 0u);
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    KillTimer(hwnd, 5);
}

}  // namespace
}  // namespace conformance
