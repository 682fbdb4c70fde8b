// The hot paths allocate nothing: dispatching a message, an empty
// PeekMessageA, a 128 x 128 BitBlt into a window DC and SetBitmapBits.
#include <gtest/gtest.h>

#include <vector>

#include <kelpie/win32.h>
#include "platform/native/testing/testing.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr int kSide = 128;
constexpr int kRounds = 200;

LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class AllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        brindle::platform::testing::Reset();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = QuietProc;
        wc.lpszClassName = "BrindleAllocation";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        window_ = CreateWindowExA(0, "BrindleAllocation", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 640,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        window_dc_ = GetDC(window_);
        memory_dc_ = CreateCompatibleDC(window_dc_);
        bitmap_ = CreateCompatibleBitmap(window_dc_, kSide, kSide);
        original_ = SelectObject(memory_dc_, bitmap_);
        pixels_.assign(kSide * kSide, 0x00336699);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    void TearDown() override { brindle::platform::testing::Reset(); }

    HWND window_ = nullptr;
    HDC window_dc_ = nullptr;
    HDC memory_dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    std::vector<uint32_t> pixels_;
};

template <typename Body>
long AllocationsDuring(Body body) {
    body();  // warm up: first uses may size buffers once
    const long before = brindle::testing_support::AllocationCount();
    for (int i = 0; i < kRounds; ++i)
        body();
    return brindle::testing_support::AllocationCount() - before;
}

// The counter itself counts: making an object does allocate.
TEST_F(AllocationTest, TheCounterSeesAnAllocatingCall) {
    ACCEL entry = {FVIRTKEY, VK_F1, 1};
    EXPECT_GT(
        AllocationsDuring([&] { DestroyAcceleratorTable(CreateAcceleratorTableA(&entry, 1)); }), 0);
}

TEST_F(AllocationTest, DispatchingAMessage) {
    MSG msg = {window_, WM_USER, 1, 2, 0, {0, 0}};
    EXPECT_EQ(AllocationsDuring([&] { DispatchMessageA(&msg); }), 0);
}

TEST_F(AllocationTest, PostingAndTakingAMessage) {
    MSG msg;
    EXPECT_EQ(AllocationsDuring([&] {
                  PostMessageA(window_, WM_USER, 0, 0);
                  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
                  DispatchMessageA(&msg);
              }),
              0);
}

TEST_F(AllocationTest, AnEmptyPeek) {
    MSG msg;
    EXPECT_EQ(AllocationsDuring([&] { PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); }), 0);
}

TEST_F(AllocationTest, ATileBitBltIntoTheWindow) {
    EXPECT_EQ(AllocationsDuring(
                  [&] { BitBlt(window_dc_, 128, 256, kSide, kSide, memory_dc_, 0, 0, SRCCOPY); }),
              0);
}

TEST_F(AllocationTest, SetBitmapBits) {
    EXPECT_EQ(AllocationsDuring([&] { SetBitmapBits(bitmap_, kSide * kSide * 4, pixels_.data()); }),
              0);
}

// A program never switches recording on: timer periods and message boxes
// then keep nothing, however many there are. A test that records sees them.
TEST_F(AllocationTest, TimerPeriodsAndBoxesKeepNothingUnlessRecorded) {
    namespace hooks = brindle::platform::testing;
    hooks::SetRecording(false);
    testing::internal::CaptureStderr();  // the headless box writes there
    EXPECT_EQ(AllocationsDuring([&] {
                  timeBeginPeriod(1);
                  timeEndPeriod(1);
                  MessageBoxA(nullptr, "text", "caption", MB_OK);
              }),
              0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hooks::TakeTimePeriodCalls().empty());
    EXPECT_TRUE(hooks::TakeMessageBoxes().empty());
    hooks::SetRecording(true);
    timeBeginPeriod(1);
    timeEndPeriod(1);
    EXPECT_EQ(hooks::TakeTimePeriodCalls().size(), 2u);
}

}  // namespace
