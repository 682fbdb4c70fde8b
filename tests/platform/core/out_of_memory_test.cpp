// Running out of memory at any allocation a call makes is that call's Win32
// failure: operator new fails after 0, 1, 2, ... allocations until the call
// succeeds, and every failure before must return the failure value with
// ERROR_NOT_ENOUGH_MEMORY or ERROR_OUTOFMEMORY, let no exception out, and
// leave no object behind. (Native only: the suite's operator new is the
// counting one of tests/support, which fails on demand.)
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <kelpie/win32.h>
#include "platform/native/testing/testing.h"
#include "tests/support/allocation_counter.h"

namespace {

namespace hooks = brindle::platform::testing;
using brindle::testing_support::FailAllocationsAfter;

LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool SameCounts(const hooks::LiveCounts& a, const hooks::LiveCounts& b) {
    return a.windows == b.windows && a.dcs == b.dcs && a.bitmaps == b.bitmaps &&
           a.accelerator_tables == b.accelerator_tables && a.classes == b.classes &&
           a.local_allocations == b.local_allocations;
}

struct Attempt {
    bool succeeded;
    DWORD error;
};

// `call` succeeds or fails cleanly at every allocation it makes; `undo`
// removes what a successful call made.
void ExpectCleanFailures(const char* what, const std::function<bool()>& call,
                         const std::function<void()>& undo) {
    const hooks::LiveCounts before = hooks::Live();
    for (long allowed = 0; allowed < 10000; ++allowed) {
        Attempt attempt = {false, 0};
        bool threw = false;
        SetLastError(0);
        FailAllocationsAfter(allowed);
        try {
            attempt.succeeded = call();
            attempt.error = GetLastError();
        } catch (...) {
            threw = true;
        }
        FailAllocationsAfter(-1);
        ASSERT_FALSE(threw) << what << ": an exception left the call after " << allowed
                            << " allocations";
        if (attempt.succeeded) {
            undo();
            EXPECT_TRUE(SameCounts(hooks::Live(), before)) << what;
            // Every call here allocates: the first attempt had to fail.
            EXPECT_GT(allowed, 0) << what << " never ran out of memory";
            std::printf("%s: failed cleanly at each of its first %ld allocations\n", what, allowed);
            return;
        }
        EXPECT_TRUE(attempt.error == ERROR_NOT_ENOUGH_MEMORY || attempt.error == ERROR_OUTOFMEMORY)
            << what << " failed with " << attempt.error << " after " << allowed << " allocations";
        EXPECT_TRUE(SameCounts(hooks::Live(), before))
            << what << " left an object after " << allowed << " allocations";
    }
    FAIL() << what << " never succeeded";
}

class OutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        hooks::Reset();
        hooks::SetRecording(false);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = QuietProc;
        wc.cbWndExtra = 64;
        wc.lpszClassName = "BrindleOutOfMemory";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        screen_ = GetDC(nullptr);
    }
    void TearDown() override {
        FailAllocationsAfter(-1);
        hooks::Reset();
    }

    HWND MakeWindow(DWORD style) {
        return CreateWindowExA(0, "BrindleOutOfMemory", "A title long enough to be allocated",
                               style, 10, 10, 200, 150, nullptr, nullptr, nullptr, nullptr);
    }

    HDC screen_ = nullptr;
};

TEST_F(OutOfMemoryTest, CreatingAWindow) {
    for (DWORD style : {DWORD{WS_POPUP}, DWORD{WS_OVERLAPPED | WS_VISIBLE}}) {
        HWND made = nullptr;
        ExpectCleanFailures(
            "CreateWindowExA", [&] { return (made = MakeWindow(style)) != nullptr; },
            [&] { DestroyWindow(made); });
    }
}

// Destruction never runs out of memory: a parent with children and an owned
// pop-up goes whole whatever is left.
TEST_F(OutOfMemoryTest, DestroyingAFamily) {
    const hooks::LiveCounts before = hooks::Live();
    for (long allowed = 0; allowed < 8; ++allowed) {
        HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE);
        ASSERT_NE(parent, nullptr);
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(CreateWindowExA(0, "BrindleOutOfMemory", "", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                      10, parent, nullptr, nullptr, nullptr),
                      nullptr);
        ASSERT_NE(CreateWindowExA(0, "BrindleOutOfMemory", "", WS_POPUP, 0, 0, 10, 10, parent,
                                  nullptr, nullptr, nullptr),
                  nullptr);
        HDC dc = GetDC(parent);
        ASSERT_NE(dc, nullptr);
        bool threw = false;
        BOOL destroyed = FALSE;
        FailAllocationsAfter(allowed);
        try {
            destroyed = DestroyWindow(parent);
        } catch (...) {
            threw = true;
        }
        FailAllocationsAfter(-1);
        ASSERT_FALSE(threw) << "after " << allowed << " allocations";
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(SameCounts(hooks::Live(), before)) << "after " << allowed << " allocations";
    }
}

TEST_F(OutOfMemoryTest, RegisteringAClass) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = "BrindleOutOfMemoryToo";
    ExpectCleanFailures(
        "RegisterClassExA", [&] { return RegisterClassExA(&wc) != 0; },
        [&] { UnregisterClassA(wc.lpszClassName, nullptr); });
}

TEST_F(OutOfMemoryTest, MakingDcsBitmapsAndAcceleratorTables) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = nullptr;
    ExpectCleanFailures(
        "GetDC", [&] { return (dc = GetDC(hwnd)) != nullptr; }, [&] { ReleaseDC(hwnd, dc); });
    ExpectCleanFailures(
        "CreateCompatibleDC", [&] { return (dc = CreateCompatibleDC(screen_)) != nullptr; },
        [&] { DeleteDC(dc); });
    HBITMAP bitmap = nullptr;
    ExpectCleanFailures(
        "CreateCompatibleBitmap",
        [&] { return (bitmap = CreateCompatibleBitmap(screen_, 64, 64)) != nullptr; },
        [&] { DeleteObject(bitmap); });
    ACCEL entries[3] = {{FVIRTKEY, VK_F1, 1}, {FVIRTKEY, VK_F2, 2}, {FVIRTKEY, VK_F3, 3}};
    HACCEL table = nullptr;
    ExpectCleanFailures(
        "CreateAcceleratorTableA",
        [&] { return (table = CreateAcceleratorTableA(entries, 3)) != nullptr; },
        [&] { DestroyAcceleratorTable(table); });
}

TEST_F(OutOfMemoryTest, DrawingIntoAWindowForTheFirstTime) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    HDC window_dc = GetDC(hwnd);
    HDC memory_dc = CreateCompatibleDC(screen_);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 16, 16);
    HGDIOBJ previous = SelectObject(memory_dc, bitmap);
    ExpectCleanFailures(
        "BitBlt", [&] { return BitBlt(window_dc, 0, 0, 16, 16, memory_dc, 0, 0, SRCCOPY) != 0; },
        [] {});
    // Resizing drawn pixels may lose them, but never fails the move.
    for (long allowed = 0; allowed < 4; ++allowed) {
        FailAllocationsAfter(allowed);
        const BOOL moved = SetWindowPos(hwnd, nullptr, 0, 0, 300 + static_cast<int>(allowed), 300,
                                        SWP_NOZORDER | SWP_NOACTIVATE);
        FailAllocationsAfter(-1);
        EXPECT_TRUE(moved);
        EXPECT_TRUE(BitBlt(window_dc, 0, 0, 16, 16, memory_dc, 0, 0, SRCCOPY));
    }
    SelectObject(memory_dc, previous);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(hwnd, window_dc);
}

TEST_F(OutOfMemoryTest, TextsMessagesAndFormattedErrors) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    const std::string text(1000, 't');
    ExpectCleanFailures(
        "SetWindowTextA", [&] { return SetWindowTextA(hwnd, text.c_str()) != 0; }, [] {});
    // The queue's ring grows past its first 64 messages. A thread of its own
    // has a fresh ring, whatever earlier tests left in this thread's (one
    // that posted from many threads may have grown it past 200).
    auto drain = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    };
    std::thread([&] {
        drain();  // makes the thread's queue before any allocation may fail
        const DWORD me = GetCurrentThreadId();
        ExpectCleanFailures(
            "PostThreadMessageA",
            [&] {
                for (int i = 0; i < 200; ++i)
                    if (!PostThreadMessageA(me, WM_USER, 0, 0)) {
                        const DWORD error = GetLastError();
                        drain();
                        SetLastError(error);
                        return false;
                    }
                drain();
                return true;
            },
            [] {});
    }).join();
    char* buffer = nullptr;
    ExpectCleanFailures(
        "FormatMessageA",
        [&] {
            return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, ERROR_NOT_ENOUGH_MEMORY, 0,
                                  reinterpret_cast<LPSTR>(&buffer), 0, nullptr) != 0;
        },
        [&] { LocalFree(buffer); });
}

// A thread's first message call makes its queue. Each attempt runs on a new
// thread, so the queue is to be made every time: without the memory for it
// the call fails as Win32 fails, and once it has the memory it works.
struct FirstQueueCall {
    const char* name;
    std::function<bool()> call;  // true: the call did its work
};

TEST_F(OutOfMemoryTest, AThreadsFirstMessageCallMakesItsQueue) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    const MSG key_down = {hwnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    const FirstQueueCall calls[] = {
        {"PeekMessageA",
         [] {
             MSG msg;
             // With a queue and nothing in it: FALSE with no error.
             return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == FALSE && GetLastError() == 0;
         }},
        {"PostThreadMessageA to itself",
         [] { return PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0) != FALSE; }},
        {"PostMessageA with no window",
         [] { return PostMessageA(nullptr, WM_USER, 0, 0) != FALSE; }},
        {"TranslateMessage", [&] { return TranslateMessage(&key_down) != FALSE; }},
        {"PostQuitMessage",
         [] {
             PostQuitMessage(3);
             MSG msg;
             return GetMessageA(&msg, nullptr, 0, 0) == 0 && msg.wParam == 3;
         }},
    };
    for (const FirstQueueCall& c : calls) {
        bool succeeded = false;
        for (long allowed = 0; allowed < 100 && !succeeded; ++allowed) {
            bool threw = false;
            DWORD error = 0;
            std::thread([&] {
                SetLastError(0);
                FailAllocationsAfter(allowed);
                try {
                    succeeded = c.call();
                    error = GetLastError();
                } catch (...) {
                    threw = true;
                }
                FailAllocationsAfter(-1);
            }).join();
            ASSERT_FALSE(threw) << c.name << ": an exception left the call after " << allowed
                                << " allocations";
            if (!succeeded) {
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
                    << c.name << " after " << allowed << " allocations";
            } else {
                EXPECT_GT(allowed, 0) << c.name << " made a queue without allocating";
            }
        }
        EXPECT_TRUE(succeeded) << c.name << " never succeeded";
    }
    // A thread that never made a queue has nothing captured or active, and
    // asking makes none.
    std::thread([] {
        FailAllocationsAfter(0);
        const HWND capture = GetCapture();
        const HWND active = GetActiveWindow();
        const BOOL released = ReleaseCapture();
        FailAllocationsAfter(-1);
        EXPECT_EQ(capture, nullptr);
        EXPECT_EQ(active, nullptr);
        EXPECT_TRUE(released);
    }).join();
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// The periods begun are kept in memory that grows: the first period past
// what is allocated fails when no memory is left, and begins nothing. (The
// count begun before depends on what earlier tests of the process left
// allocated.)
TEST_F(OutOfMemoryTest, BeginningATimerPeriod) {
    constexpr int kMostPeriods = 1 << 16;
    int begun = 0;
    MMRESULT result = TIMERR_NOERROR;
    bool threw = false;
    FailAllocationsAfter(0);
    try {
        while (begun < kMostPeriods && (result = timeBeginPeriod(1)) == TIMERR_NOERROR)
            ++begun;
    } catch (...) {
        threw = true;
    }
    FailAllocationsAfter(-1);
    ASSERT_FALSE(threw);
    ASSERT_EQ(result, static_cast<MMRESULT>(TIMERR_NOCANDO))
        << "timeBeginPeriod never ran out of memory in " << begun << " periods";
    EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    for (int i = 0; i <= begun; ++i)
        ASSERT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR)) << i;
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOCANDO))
        << "the failed period was begun";

    // At each of the first limits the call succeeds or fails cleanly.
    for (long allowed = 0; allowed < 4; ++allowed) {
        FailAllocationsAfter(allowed);
        result = TIMERR_NOERROR;
        threw = false;
        try {
            result = timeBeginPeriod(1);
        } catch (...) {
            threw = true;
        }
        FailAllocationsAfter(-1);
        ASSERT_FALSE(threw);
        if (result == TIMERR_NOERROR)
            EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
        else
            EXPECT_EQ(result, static_cast<MMRESULT>(TIMERR_NOCANDO));
    }
}

}  // namespace
