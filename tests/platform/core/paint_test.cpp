// Painting, timers, device-independent bitmaps, brushes, the window frame
// read backwards, minimised and maximised windows, and the default cursor
// handling: the calls a small interactive program needs, checked against
// the real system under Wine as well.
#include <cstdint>
#include <ios>
#include <vector>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

using PaintTest = PlatformTest;

// Dispatches what waits, then whether a WM_PAINT is still to come.
bool PaintPending() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
}

TEST_F(PaintTest, BeginPaintErasesWhenAskedAndValidates) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    ASSERT_FALSE(PaintPending());
    PAINTSTRUCT paint = {};
    RECT area = {10, 20, 30, 40};
    ASSERT_TRUE(InvalidateRect(hwnd, &area, TRUE));
    RECT update = {};
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 40);
    recorder_.Clear();
    recorder_.on_message = [&](HWND h, UINT message, WPARAM, LPARAM) {
        if (message != WM_PAINT)
            return;
        HDC dc = BeginPaint(h, &paint);
        EXPECT_NE(dc, nullptr);
        EXPECT_EQ(dc, paint.hdc);
        EndPaint(h, &paint);
    };
    recorder_.answers[WM_PAINT] = 0;
    Pump();
    recorder_.on_message = nullptr;
    // The class brush erased (fErase FALSE) the invalid rectangle, which
    // BeginPaint gave, and the window is valid again.
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_PAINT, kPosted}, {WM_ERASEBKGND}}));
    EXPECT_FALSE(paint.fErase);
    EXPECT_EQ(paint.rcPaint.left, 10);
    EXPECT_EQ(paint.rcPaint.top, 20);
    EXPECT_EQ(paint.rcPaint.right, 30);
    EXPECT_EQ(paint.rcPaint.bottom, 40);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    EXPECT_FALSE(PaintPending());
}

// Without erasing asked for, and through the default procedure.
TEST_F(PaintTest, TheDefaultPaintValidatesWithoutErasing) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    ASSERT_TRUE(InvalidateRect(hwnd, nullptr, FALSE));
    recorder_.Clear();
    Pump();
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_PAINT, kPosted}}));
    EXPECT_FALSE(PaintPending());
}

// A procedure that does not paint keeps its window invalid.
TEST_F(PaintTest, AnUnansweredPaintComesAgain) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    recorder_.answers[WM_PAINT] = 0;
    ASSERT_TRUE(InvalidateRect(hwnd, nullptr, FALSE));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    Dispatch(msg);
    EXPECT_TRUE(PaintPending());
    EXPECT_TRUE(ValidateRect(hwnd, nullptr));
    EXPECT_FALSE(PaintPending());
}

TEST_F(PaintTest, UpdateWindowSendsThePaintAtOnce) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 100, 80);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    ASSERT_TRUE(InvalidateRect(hwnd, nullptr, TRUE));
    recorder_.Clear();
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_PAINT}, {WM_ERASEBKGND, kDefProc}}));
    EXPECT_FALSE(PaintPending());
}

TEST_F(PaintTest, PaintingCallsRefuseWhatIsNotAWindow) {
    const HWND bogus = reinterpret_cast<HWND>(uintptr_t{0x7777});
    PAINTSTRUCT paint = {};
    RECT rect = {};
    SetLastError(0);
    EXPECT_FALSE(InvalidateRect(bogus, nullptr, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(ValidateRect(bogus, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(GetUpdateRect(bogus, &rect, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(BeginPaint(bogus, &paint), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(EndPaint(bogus, &paint));  // always nonzero, as documented
}

// ---------------------------------------------------------------------------
// Timers.

using TimerTest = PlatformTest;

TEST_F(TimerTest, AWindowTimerComesOnceHoweverLateAndStopsWhenKilled) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_NE(SetTimer(hwnd, 7, 10, nullptr), 0u);
    Sleep(60);  // several periods
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        << "the missed periods are not owed";
    EXPECT_TRUE(KillTimer(hwnd, 7));
    Sleep(30);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(hwnd, 7));
}

// WM_TIMER waits while anything else is there: posted messages first.
TEST_F(TimerTest, PostedMessagesComeBeforeTheTimer) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_NE(SetTimer(hwnd, 1, 10, nullptr), 0u);
    Sleep(30);
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    KillTimer(hwnd, 1);
}

// Set again under its id, a timer is replaced and its period starts anew.
TEST_F(TimerTest, TheSameIdReplacesTheTimer) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_NE(SetTimer(hwnd, 3, 10, nullptr), 0u);
    ASSERT_NE(SetTimer(hwnd, 3, 60000, nullptr), 0u);
    Sleep(40);
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(KillTimer(hwnd, 3));
    EXPECT_FALSE(KillTimer(hwnd, 3)) << "one timer, not two";
}

int g_ticks = 0;
HWND g_tick_window = reinterpret_cast<HWND>(uintptr_t{1});
void CALLBACK CountTick(HWND hwnd, UINT message, UINT_PTR, DWORD) {
    g_tick_window = hwnd;
    if (message == WM_TIMER)
        ++g_ticks;
}

// A thread timer gets an id of the system's; its procedure runs from
// DispatchMessageA instead of any window's.
TEST_F(TimerTest, AThreadTimerCallsItsProcedure) {
    g_ticks = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, CountTick);
    ASSERT_NE(id, 0u);
    Sleep(30);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, id);
    // The procedure, as documented; Wine gives a cookie of its own for it.
#if defined(_WIN32)
    EXPECT_NE(msg.lParam, 0);
#else
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(CountTick));
#endif
    DispatchMessageA(&msg);
    EXPECT_EQ(g_ticks, 1);
    EXPECT_EQ(g_tick_window, nullptr);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

// What is not a window takes no timer: 1400 here; Wine answers 6.
void ExpectNotAWindow() {
#if defined(_WIN32)
    EXPECT_TRUE(GetLastError() == ERROR_INVALID_WINDOW_HANDLE ||
                GetLastError() == ERROR_INVALID_HANDLE)
        << GetLastError();
#else
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
#endif
}

TEST_F(TimerTest, WhatIsNotAWindowTakesNoTimer) {
    SetLastError(0);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(uintptr_t{0x7777}), 1, 10, nullptr), 0u);
    ExpectNotAWindow();
    SetLastError(0);
    EXPECT_FALSE(KillTimer(reinterpret_cast<HWND>(uintptr_t{0x7777}), 1));
    ExpectNotAWindow();
}

// ---------------------------------------------------------------------------
// Device-independent bitmaps, brushes and pixels.

constexpr int kSide = 4;

BITMAPINFO DibInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A kSide x kSide DIB section in a memory DC.
class Canvas {
public:
    explicit Canvas(int height = -kSide) {
        const BITMAPINFO info = DibInfo(kSide, height);
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool ok() const { return bitmap_ != nullptr && bits_ != nullptr && previous_ != nullptr; }
    HDC dc() const { return dc_; }
    uint32_t* bits() const { return static_cast<uint32_t*>(bits_); }

private:
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A bottom-up section's first row in memory is its bottom row: what the
// program writes there is what GetPixel finds at the bottom.
TEST(DibSections, BitsAreInTheDibsOwnRowOrder) {
    Canvas top_down(-kSide), bottom_up(kSide);
    ASSERT_TRUE(top_down.ok() && bottom_up.ok());
    top_down.bits()[0] = 0x00112233;
    bottom_up.bits()[0] = 0x00445566;
    EXPECT_EQ(GetPixel(top_down.dc(), 0, 0), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(GetPixel(bottom_up.dc(), 0, kSide - 1), RGB(0x44, 0x55, 0x66));
    EXPECT_EQ(GetPixel(bottom_up.dc(), 0, 0), 0u);
    EXPECT_EQ(GetPixel(top_down.dc(), kSide, 0), CLR_INVALID);
    // SetPixel writes where the DIB keeps the pixel.
    EXPECT_EQ(SetPixel(bottom_up.dc(), 1, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(bottom_up.bits()[(kSide - 1) * kSide + 1], 0x00010203u);
    // Outside the bitmap SetPixel fails, as documented; Wine answers the
    // colour all the same.
#if !defined(_WIN32)
    EXPECT_EQ(SetPixel(bottom_up.dc(), -1, 0, RGB(1, 2, 3)), CLR_INVALID);
#endif
}

TEST(DibSections, BadHeadersAreRefused) {
    struct Case {
        int width, height, bits;
        UINT usage;
    };
    for (const Case c : {Case{0, 4, 32, DIB_RGB_COLORS}, Case{4, 0, 32, DIB_RGB_COLORS},
                         Case{-4, 4, 32, DIB_RGB_COLORS}, Case{4, 4, 32, 7}}) {
        BITMAPINFO info = DibInfo(c.width, c.height);
        info.bmiHeader.biBitCount = static_cast<WORD>(c.bits);
        void* bits = reinterpret_cast<void*>(uintptr_t{1});
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, c.usage, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height;
        EXPECT_EQ(bits, nullptr);
    }
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

// Nearest neighbour: each source pixel of a 2 x 2 bottom-up DIB becomes a
// 2 x 2 block, the bottom row of the memory at the bottom; a negative
// destination width mirrors it, running left from the column it starts at.
TEST(DibSections, StretchDibitsScalesAndMirrors) {
    Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    const uint32_t source[4] = {0x00000001, 0x00000002, 0x00000003,
                                0x00000004};  // bottom row first
    const BITMAPINFO info = DibInfo(2, 2);
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, source, &info, DIB_RGB_COLORS, SRCCOPY),
        2);
    const uint32_t scaled[16] = {3, 3, 4, 4, 3, 3, 4, 4, 1, 1, 2, 2, 1, 1, 2, 2};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(canvas.bits()[i], scaled[i]) << i;
    EXPECT_NE(
        StretchDIBits(canvas.dc(), 3, 0, -4, 2, 0, 0, 2, 2, source, &info, DIB_RGB_COLORS, SRCCOPY),
        0);
    const uint32_t mirrored[8] = {4, 4, 3, 3, 2, 2, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(canvas.bits()[i], mirrored[i]) << i;
}

TEST(DibSections, SetDibitsToDeviceCopiesTheImageUpright) {
    Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    const uint32_t source[4] = {0x00000001, 0x00000002, 0x00000003,
                                0x00000004};  // bottom row first
    const BITMAPINFO info = DibInfo(2, 2);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 1, 1, 2, 2, 0, 0, 0, 2, source, &info, DIB_RGB_COLORS),
              2);
    EXPECT_EQ(canvas.bits()[1 * kSide + 1], 3u);
    EXPECT_EQ(canvas.bits()[1 * kSide + 2], 4u);
    EXPECT_EQ(canvas.bits()[2 * kSide + 1], 1u);
    EXPECT_EQ(canvas.bits()[2 * kSide + 2], 2u);
    EXPECT_EQ(canvas.bits()[0], 0u);
}

TEST(Brushes, FillRectPaintsToTheRightAndBottomEdgesExcluded) {
    Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    const RECT area = {1, 1, 3, 3};
    EXPECT_NE(FillRect(canvas.dc(), &area, red), 0);
    EXPECT_EQ(canvas.bits()[1 * kSide + 1], 0x00FF0000u);
    EXPECT_EQ(canvas.bits()[2 * kSide + 2], 0x00FF0000u);
    EXPECT_EQ(canvas.bits()[3 * kSide + 3], 0u);
    const RECT all = {0, 0, kSide, kSide};
    EXPECT_NE(FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_EQ(canvas.bits()[0], 0x00FFFFFFu);
    // A system colour's brush, as a class gives it.
    EXPECT_NE(FillRect(canvas.dc(), &area, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1)), 0);
    EXPECT_EQ(canvas.bits()[1 * kSide + 1], 0u);
    EXPECT_TRUE(DeleteObject(red));
    // Windows reads the rectangle unchecked; ours refuses a null one.
#if !defined(_WIN32)
    EXPECT_EQ(FillRect(canvas.dc(), nullptr, red), 0);
#endif
}

// The pattern operations take the destination's selected brush. (Wine also
// sets the unused top byte where the source is inverted.)
TEST(Brushes, PatternRasterOperationsUseTheSelectedBrush) {
    Canvas canvas, source;
    ASSERT_TRUE(canvas.ok() && source.ok());
    HBRUSH green = CreateSolidBrush(RGB(0, 0xF0, 0));
    HGDIOBJ old = SelectObject(canvas.dc(), green);
    ASSERT_NE(old, nullptr);
    source.bits()[0] = 0x003C3C3C;
    struct Case {
        DWORD rop;
        uint32_t destination;
        uint32_t expected;
    };
    for (const Case c : {Case{PATCOPY, 0x00123456, 0x0000F000},
                         Case{PATINVERT, 0x00FFFFFF, 0x00FF0FFF}, Case{MERGECOPY, 0, 0x00003000},
                         Case{MERGEPAINT, 0x00000004, 0x00C3C3C7}, Case{PATPAINT, 0, 0x00C3F3C3}}) {
        canvas.bits()[0] = c.destination;
        EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(canvas.bits()[0] & 0x00FFFFFF, c.expected) << std::hex << c.rop;
    }
    SelectObject(canvas.dc(), old);
    DeleteObject(green);
}

// ---------------------------------------------------------------------------
// The frame read backwards, and the shown states.

using FrameTest = PlatformTest;

TEST_F(FrameTest, AdjustWindowRectGivesTheFrameOfTheClientSize) {
    for (const DWORD style :
         {static_cast<DWORD>(WS_OVERLAPPEDWINDOW), static_cast<DWORD>(WS_POPUP | WS_BORDER),
          static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_THICKFRAME)}) {
        for (const DWORD ex_style : {DWORD{0}, static_cast<DWORD>(WS_EX_CLIENTEDGE)}) {
            RECT rect = {0, 0, 200, 150};
            ASSERT_TRUE(AdjustWindowRectEx(&rect, style, FALSE, ex_style));
            HWND hwnd = MakeWindow(style, nullptr, ex_style, rect.right - rect.left,
                                   rect.bottom - rect.top);
            ASSERT_NE(hwnd, nullptr);
            RECT client = {};
            GetClientRect(hwnd, &client);
            EXPECT_EQ(client.right, 200) << std::hex << style << " " << ex_style;
            EXPECT_EQ(client.bottom, 150) << std::hex << style << " " << ex_style;
            DestroyWindow(hwnd);
        }
    }
    RECT rect = {0, 0, 10, 10};
    ASSERT_TRUE(AdjustWindowRect(&rect, WS_POPUP, FALSE));
    EXPECT_EQ(rect.right, 10);
    EXPECT_EQ(rect.left, 0);
}

TEST_F(FrameTest, MaximisingAndRestoringTellTheirState) {
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 300, 200);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    RECT before = {};
    GetWindowRect(hwnd, &before);
    recorder_.Clear();
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE, 0);
    const Recorded* size = nullptr;
    for (const Recorded& r : recorder_.messages)
        if (r.message == WM_SIZE)
            size = &r;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(hwnd));
    RECT after = {};
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

// ---------------------------------------------------------------------------
// The default cursor handling.

// DefWindowProcA offers WM_SETCURSOR to the parent first; a TRUE from the
// parent ends it there.
TEST_F(FrameTest, SetCursorGoesToTheParentFirst) {
    HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 200, 200);
    ASSERT_NE(parent, nullptr);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, parent, 0, 50, 50);
    ASSERT_NE(child, nullptr);
    Pump();
    const LPARAM over_client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    recorder_.on_message = [&](HWND h, UINT message, WPARAM, LPARAM) {
        recorder_.answers.erase(WM_SETCURSOR);
        if (message == WM_SETCURSOR && h == parent)
            recorder_.answers[WM_SETCURSOR] = TRUE;
    };
    recorder_.Clear();
    EXPECT_EQ(SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), over_client),
              TRUE);
    recorder_.on_message = nullptr;
    recorder_.answers.erase(WM_SETCURSOR);
    EXPECT_TRUE(MatchesSequence(
        recorder_, {child, parent},
        {{WM_SETCURSOR, kWParam | kLParam, reinterpret_cast<WPARAM>(child), over_client},
         {WM_SETCURSOR, kParent | kDefProc | kWParam, reinterpret_cast<WPARAM>(child)}}));
    // Left to itself, the child sets its class cursor (and says so here;
    // Wine answers FALSE all the same).
    recorder_.Clear();
    const LRESULT set =
        SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), over_client);
#if !defined(_WIN32)
    EXPECT_EQ(set, TRUE);
#else
    (void)set;
#endif
    EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace conformance
