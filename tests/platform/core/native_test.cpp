// What only our implementation has: the test hooks (faults, captured message
// boxes, the fake clock, live counts, the user's requests, observers), the
// display backend interface, and the system texts of every code it sets.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/native/display/display.h"
#include "tests/platform/core/support.h"

namespace conformance {
namespace {

namespace testing = brindle::platform::testing;
using brindle::platform::DisplayBackend;
using brindle::platform::DisplayEvent;
using testing::Call;

using HookTest = PlatformTest;

// A forced bound on a window's pixels: a window past it is made and measured,
// drawing into it fails with 8, and Reset restores the real bound.
TEST_F(HookTest, AForcedPixelBoundRefusesLargerWindowsDrawing) {
    testing::SetWindowPixelBound(64 * 64);
    HWND small = MakeWindow(WS_POPUP, nullptr, 0, 64, 64);
    HWND large = MakeWindow(WS_POPUP, nullptr, 0, 65, 64);
    ASSERT_NE(large, nullptr);
    RECT client = {};
    ASSERT_TRUE(GetClientRect(large, &client));
    EXPECT_EQ(client.right, 65);
    HDC small_dc = GetDC(small);
    HDC large_dc = GetDC(large);
    EXPECT_TRUE(BitBlt(small_dc, 0, 0, 8, 8, nullptr, 0, 0, WHITENESS));
    SetLastError(0);
    EXPECT_FALSE(BitBlt(large_dc, 0, 0, 8, 8, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    ReleaseDC(small, small_dc);
    ReleaseDC(large, large_dc);
    testing::SetWindowPixelBound(0);
    large_dc = GetDC(large);
    EXPECT_TRUE(BitBlt(large_dc, 0, 0, 8, 8, nullptr, 0, 0, WHITENESS));
    ReleaseDC(large, large_dc);
}

// ---------------------------------------------------------------------------
// Faults.

struct FaultCase {
    const char* name;
    Call call;
    std::function<bool(HDC screen, HWND window)> fails;  // true: the failure result
};

class FaultTest : public PlatformTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TheChosenCallFailsWithTheChosenCodeForTheChosenCount) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    HDC screen = GetDC(nullptr);
    testing::InjectFault(GetParam().call, ERROR_NOT_ENOUGH_MEMORY, 2);
    for (int i = 0; i < 2; ++i) {
        SetLastError(0);
        EXPECT_TRUE(GetParam().fails(screen, hwnd)) << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
    EXPECT_FALSE(GetParam().fails(screen, hwnd));
    testing::InjectFault(GetParam().call, ERROR_ACCESS_DENIED, 1);
    testing::ClearFaults();
    EXPECT_FALSE(GetParam().fails(screen, hwnd));
    ReleaseDC(nullptr, screen);
}

HWND CreateOne() {
    return CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

const FaultCase kFaultCases[] = {
    {"CreateWindowExA", Call::kCreateWindowExA,
     [](HDC, HWND) {
         HWND made = CreateOne();
         if (made != nullptr)
             DestroyWindow(made);
         return made == nullptr;
     }},
    {"RegisterClassExA", Call::kRegisterClassExA,
     [](HDC, HWND) {
         WNDCLASSEXA wc = {};
         wc.cbSize = sizeof wc;
         wc.lpfnWndProc = DefWindowProcA;
         wc.lpszClassName = "BrindleFaultClass";
         const ATOM atom = RegisterClassExA(&wc);
         if (atom != 0)
             UnregisterClassA("BrindleFaultClass", nullptr);
         return atom == 0;
     }},
    {"InitCommonControlsEx", Call::kInitCommonControlsEx,
     [](HDC, HWND) {
         INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
         return !InitCommonControlsEx(&icc);
     }},
    {"CreateCompatibleBitmap", Call::kCreateCompatibleBitmap,
     [](HDC screen, HWND) {
         HBITMAP made = CreateCompatibleBitmap(screen, 4, 4);
         if (made != nullptr)
             DeleteObject(made);
         return made == nullptr;
     }},
    {"GetObjectA", Call::kGetObjectA,
     [](HDC screen, HWND) {
         HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
         BITMAP info = {};
         const int got = GetObjectA(bitmap, sizeof info, &info);
         DeleteObject(bitmap);
         return got == 0;
     }},
    {"BitBlt", Call::kBitBlt,
     [](HDC, HWND window) {
         HDC dc = GetDC(window);
         const BOOL done = BitBlt(dc, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS);
         ReleaseDC(window, dc);
         return !done;
     }},
};

INSTANTIATE_TEST_SUITE_P(Calls, FaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Message boxes.

TEST_F(HookTest, MessageBoxesAreCapturedPrintedAndAnswered) {
    HWND owner = MakeWindow(WS_POPUP);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(owner, "Something failed", "Kelpie Framework Error", MB_ICONERROR), IDOK);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Kelpie Framework Error: Something failed\n");
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    testing::SetMessageBoxResult(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
    const auto boxes = testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Something failed");
    EXPECT_EQ(boxes[0].caption, "Kelpie Framework Error");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[1].caption, "Error");  // a null caption
    EXPECT_TRUE(testing::TakeMessageBoxes().empty());
}

TEST_F(HookTest, AMessageBoxDispatchesWhatIsWaiting) {
    HWND hwnd = MakeWindow(WS_POPUP);
    PostMessageA(hwnd, WM_USER + 3, 0, 0);
    PostQuitMessage(0);
    recorder_.Clear();
    ::testing::internal::CaptureStderr();
    MessageBoxA(hwnd, "text", "caption", MB_OK);
    ::testing::internal::GetCapturedStderr();
    // The box's own loop dispatched it (so it is not marked as the test's).
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_USER + 3}}));
    // The quit stays for the program's own loop.
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
}

// ---------------------------------------------------------------------------
// Time.

TEST_F(HookTest, TheFakeClockAnswersTheTimeCalls) {
    testing::UseFakeClock(true);
    testing::SetFakeMilliseconds(0xFFFFFFF0u);
    testing::SetFakePerformanceCounter(123456789, 3'000'000);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    LARGE_INTEGER value = {};
    QueryPerformanceCounter(&value);
    EXPECT_EQ(value.QuadPart, 123456789);
    QueryPerformanceFrequency(&value);
    EXPECT_EQ(value.QuadPart, 3'000'000);
    testing::UseFakeClock(false);
    QueryPerformanceFrequency(&value);
    EXPECT_EQ(value.QuadPart, 10'000'000);
}

TEST_F(HookTest, PeriodCallsAreRecordedAndEndsMustMatchBegins) {
    EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(2), static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOCANDO));
    const auto calls = testing::TakeTimePeriodCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].begin);
    EXPECT_EQ(calls[0].period, 1u);
    EXPECT_FALSE(calls[1].begin);
    EXPECT_EQ(calls[1].result, static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(calls[2].result, static_cast<MMRESULT>(TIMERR_NOERROR));
}

// ---------------------------------------------------------------------------
// Screen and metrics.

TEST_F(HookTest, TheMetricsFollowTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    testing::SetScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 600 - GetSystemMetrics(SM_CYCAPTION));
    testing::SetSystemMetric(SM_CYCAPTION, 30);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 570);
    // The frame follows a forced metric too.
    HWND hwnd = MakeWindow(WS_SYSMENU);
    SetWindowPos(hwnd, nullptr, 0, 0, 206, 236, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 200);
}

// ---------------------------------------------------------------------------
// The user's requests.

TEST_F(HookTest, ACloseRequestBecomesACloseCommandAndDestroysTheWindow) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    ASSERT_TRUE(testing::RequestClose(hwnd));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_CLOSE));
    recorder_.Clear();
    Dispatch(msg);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, kCloseVisible));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(testing::RequestClose(hwnd));
}

TEST_F(HookTest, KeysArriveWithTheirFlags) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    testing::KeyDown(hwnd, 'Q');
    testing::KeyDown(hwnd, 'Q', false, 1);
    testing::KeyUp(hwnd, 'Q');
    testing::KeyDown(hwnd, VK_F4, true);
    struct Expected {
        UINT message;
        LPARAM flags;
    };
    // The repeat count, the scan code (Q 0x10, F4 0x3E), Alt, the previous
    // state and the release, as Windows builds them.
    const LPARAM q = LPARAM{0x10} << 16;
    const Expected expected[] = {
        {WM_KEYDOWN, 1 | q},
        {WM_KEYDOWN, 1 | q | (LPARAM{1} << 30)},
        {WM_KEYUP, 1 | q | (LPARAM{1} << 30) | (LPARAM{1} << 31)},
        {WM_SYSKEYDOWN, 1 | (LPARAM{0x3E} << 16) | (LPARAM{1} << 29)},
    };
    for (const Expected& want : expected) {
        MSG msg = {};
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, want.message);
        EXPECT_EQ(msg.lParam, want.flags);
    }
}

TEST_F(HookTest, AltF4FromTheUserClosesTheWindow) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    testing::KeyDown(hwnd, VK_F4, true);
    recorder_.Clear();
    Pump();
    std::vector<Expected> expected = {{WM_SYSKEYDOWN, kPosted | kWParam, VK_F4}};
    expected.insert(expected.end(), kCloseVisible.begin(), kCloseVisible.end());
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, expected));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(HookTest, AnAltAcceleratorMatchesTheAltKey) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    ACCEL entries[] = {{FVIRTKEY | FALT, 'X', 7}, {FVIRTKEY, 'X', 8}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    testing::KeyDown(hwnd, 'X', true);
    testing::KeyDown(hwnd, 'X', false);
    MSG msg = {};
    for (WORD want : {7, 8}) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        recorder_.Clear();
        EXPECT_NE(TranslateAcceleratorA(hwnd, table, &msg), 0);
        EXPECT_TRUE(
            MatchesSequence(recorder_, {hwnd}, {{WM_COMMAND, kWParam, MAKEWPARAM(want, 1)}}));
    }
    DestroyAcceleratorTable(table);
}

TEST_F(HookTest, ARequestFromAnotherThreadWakesAWaitingGetMessage) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    Pump();  // the first paint
    std::thread user([&] { testing::RequestClose(hwnd); });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    user.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
}

TEST_F(HookTest, AnObserverCanCloseTheWindowAtTheNthPass) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    int passes = 0;
    testing::SetObserver(Call::kPeekMessageA, [&] {
        if (++passes == 3)
            testing::RequestClose(hwnd);
    });
    int loops = 0;
    MSG msg = {};
    while (IsWindow(hwnd) && loops < 10) {
        ++loops;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_LE(loops, 4);
    testing::ClearObservers();
}

// ---------------------------------------------------------------------------
// Counts and reset.

TEST_F(HookTest, ResetDropsEverythingWithoutCallingProcedures) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    HDC dc = GetDC(hwnd);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    ACCEL entry = {FVIRTKEY, VK_F1, 1};
    CreateAcceleratorTableA(&entry, 1);
    PostQuitMessage(0);
    const testing::LiveCounts before = testing::Live();
    EXPECT_EQ(before.windows, 1);
    EXPECT_EQ(before.dcs, 1);
    EXPECT_EQ(before.bitmaps, 1);
    EXPECT_EQ(before.accelerator_tables, 1);
    EXPECT_EQ(before.classes, 1);
    recorder_.Clear();
    testing::Reset();
    EXPECT_TRUE(recorder_.messages.empty());
    const testing::LiveCounts after = testing::Live();
    EXPECT_EQ(after.windows + after.dcs + after.bitmaps + after.accelerator_tables + after.classes,
              0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The fixture's own class went too; register it again for TearDown.
    PlatformTest::SetUp();
}

// ---------------------------------------------------------------------------
// The display backend interface, through a backend that records.

uint64_t SteadyMilliseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

struct RecordingBackend {
    bool open_result = true;
    int box_answer = IDOK;
    int opens = 0;
    std::vector<std::string> calls;
    std::vector<uint32_t> last_pixels;
    std::vector<uint64_t> present_ms;  // when each present came
    std::vector<DisplayEvent> events;
};

RecordingBackend& Backend() {
    static RecordingBackend backend;
    return backend;
}

const DisplayBackend kRecording = {
    [] {
        ++Backend().opens;
        return Backend().open_result;
    },
    [] { Backend().calls.push_back("close"); },
    [](int* width, int* height) {
        *width = 1920;
        *height = 1080;
    },
    [](uint64_t, const char* title, int, int, int width, int height) {
        Backend().calls.push_back("show " + std::string(title) + " " + std::to_string(width) + "x" +
                                  std::to_string(height));
        return true;
    },
    [](uint64_t) { Backend().calls.push_back("hide"); },
    [](uint64_t, const char* title, int, int, int width, int height) {
        Backend().calls.push_back("update " + std::string(title) + " " + std::to_string(width) +
                                  "x" + std::to_string(height));
    },
    [](uint64_t, const uint32_t* pixels, int width, int height, int stride) {
        Backend().present_ms.push_back(SteadyMilliseconds());
        Backend().last_pixels.clear();
        for (int y = 0; y < height; ++y)
            Backend().last_pixels.insert(Backend().last_pixels.end(), pixels + y * stride,
                                         pixels + y * stride + width);
    },
    [](DisplayEvent* event) {
        if (Backend().events.empty())
            return false;
        *event = Backend().events.front();
        Backend().events.erase(Backend().events.begin());
        return true;
    },
    [](const brindle::platform::MessageBoxSpec&) { return Backend().box_answer; },
    nullptr,  // wait: polled
    nullptr,
};

class BackendTest : public PlatformTest {
protected:
    void SetUp() override {
        Backend() = RecordingBackend{};
        PlatformTest::SetUp();
        brindle::platform::UseDisplay(kRecording);
    }
};

TEST_F(BackendTest, ShownTopLevelWindowsAreMirroredUntilDestroyed) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    HWND hwnd = MakeWindow(WS_POPUP, nullptr, 0, 64, 32);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, hwnd);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(Backend().calls.empty());  // nothing shown yet
    ShowWindow(hwnd, SW_SHOW);
    SetWindowTextA(hwnd, "Tiles");
    DestroyWindow(hwnd);
    const std::vector<std::string> expected = {"show Conformance 64x32", "update Tiles 64x32",
                                               "hide"};
    EXPECT_EQ(Backend().calls, expected);
}

const std::vector<uint32_t> kWhiteWithTwoBlack = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                  0xFFFFFF, 0,        0,        0xFFFFFF};

void DrawWhiteWithTwoBlack(HDC dc) {
    BitBlt(dc, 0, 0, 4, 2, nullptr, 0, 0, WHITENESS);
    BitBlt(dc, 1, 1, 2, 1, nullptr, 0, 0, BLACKNESS);
}

TEST_F(BackendTest, TheNewestPixelsArePresentedOnceTheIntervalHasPassed) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 4, 2);
    HDC dc = GetDC(hwnd);
    DrawWhiteWithTwoBlack(dc);
    std::this_thread::sleep_for(std::chrono::milliseconds(brindle::platform::kPresentIntervalMs));
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(Backend().last_pixels, kWhiteWithTwoBlack);
    ReleaseDC(hwnd, dc);
}

// However often a program draws and looks at its queue, a window is
// presented at most once per interval: the backend keeps no pace of its own.
TEST_F(BackendTest, AWindowIsPresentedAtMostOncePerInterval) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 4, 2);
    HDC dc = GetDC(hwnd);
    const uint64_t end = SteadyMilliseconds() + 10 * brindle::platform::kPresentIntervalMs;
    MSG msg;
    for (DWORD colour = 0; SteadyMilliseconds() < end; ++colour) {
        BitBlt(dc, 0, 0, 4, 2, nullptr, 0, 0, colour % 2 == 0 ? WHITENESS : BLACKNESS);
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    ReleaseDC(hwnd, dc);
    const std::vector<uint64_t>& times = Backend().present_ms;
    ASSERT_GE(times.size(), 2u);
    for (size_t i = 1; i < times.size(); ++i) {
        // The core's clock and this one may round a millisecond apart.
        EXPECT_GE(times[i] - times[i - 1], brindle::platform::kPresentIntervalMs - 1)
            << "presents " << i - 1 << " and " << i;
    }
}

// A program that draws and then sleeps in GetMessageA still gets its last
// pixels presented: the core wakes itself when the interval ends, whether it
// sleeps on its queue (a backend with neither events nor wait, which the
// core never polls on a timer) or in the backend's wait.
class PacedBackendTest : public BackendTest, public ::testing::WithParamInterface<bool> {};

std::mutex waiting_mutex;
std::condition_variable waiting_cv;
bool waiting_woken = false;

TEST_P(PacedBackendTest, PixelsDrawnBeforeASleepArePresentedDuringIt) {
    DisplayBackend table = kRecording;
    table.poll_event = nullptr;
    if (GetParam()) {
        table.wait = [](int timeout_ms) {
            std::unique_lock<std::mutex> lock(waiting_mutex);
            const auto woken = [] { return waiting_woken; };
            if (timeout_ms < 0)
                waiting_cv.wait(lock, woken);
            else
                waiting_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
            waiting_woken = false;
        };
        table.wake = [] {
            std::lock_guard<std::mutex> lock(waiting_mutex);
            waiting_woken = true;
            waiting_cv.notify_all();
        };
    }
    brindle::platform::UseDisplay(table);
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 4, 2);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))  // its first WM_PAINT
        DispatchMessageA(&msg);
    HDC dc = GetDC(hwnd);
    DrawWhiteWithTwoBlack(dc);  // within the interval of the first present, at the show
    ReleaseDC(hwnd, dc);
    std::atomic<uint64_t> posted_ms{0};
    const DWORD thread = GetCurrentThreadId();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        posted_ms = SteadyMilliseconds();
        PostThreadMessageA(thread, WM_APP, 0, 0);
    });
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    poster.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(Backend().last_pixels, kWhiteWithTwoBlack);
    ASSERT_FALSE(Backend().present_ms.empty());
    EXPECT_LT(Backend().present_ms.back(), posted_ms.load())
        << "presented only when the message woke the sleeper";
    brindle::platform::UseDisplay(kRecording);
}

INSTANTIATE_TEST_SUITE_P(Sleepers, PacedBackendTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InTheBackendsWait" : "OnTheQueue";
                         });

TEST_F(BackendTest, TheBackendsRequestsBecomeMessages) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    Backend().events.push_back(
        {DisplayEvent::Kind::kCloseRequest, reinterpret_cast<uintptr_t>(hwnd), 0, false, 0});
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.hwnd, hwnd);
}

TEST_F(BackendTest, ABoxTheDisplayCannotShowIsWrittenToStderr) {
    Backend().box_answer = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "The device is not connected.", "Kelpie Framework Error",
                          MB_ICONERROR),
              IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Kelpie Framework Error: The device is not connected.\n");
}

TEST_F(BackendTest, WithoutADisplayWindowCreationFailsClearly) {
    Backend().open_result = false;
    SetLastError(0);
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    char* text = nullptr;
    ASSERT_NE(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                           FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, GetLastError(), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr),
        0u);
    EXPECT_STREQ(text, "The device is not connected.\r\n");
    LocalFree(text);
}

// ---------------------------------------------------------------------------
// Every code the implementation sets has a text.

TEST_F(HookTest, EveryCodeTheImplementationSetsHasASystemText) {
    const DWORD codes[] = {ERROR_SUCCESS,
                           ERROR_ACCESS_DENIED,
                           ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_NOT_SUPPORTED,
                           ERROR_INVALID_PARAMETER,
                           ERROR_CALL_NOT_IMPLEMENTED,
                           ERROR_INSUFFICIENT_BUFFER,
                           ERROR_MOD_NOT_FOUND,
                           ERROR_MR_MID_NOT_FOUND,
                           ERROR_NOACCESS,
                           ERROR_DEVICE_NOT_CONNECTED,
                           ERROR_INVALID_WINDOW_HANDLE,
                           ERROR_INVALID_MENU_HANDLE,
                           ERROR_INVALID_ACCEL_HANDLE,
                           ERROR_TLW_WITH_WSCHILD,
                           ERROR_CANNOT_FIND_WND_CLASS,
                           ERROR_WINDOW_OF_OTHER_THREAD,
                           ERROR_CLASS_ALREADY_EXISTS,
                           ERROR_CLASS_DOES_NOT_EXIST,
                           ERROR_CLASS_HAS_WINDOWS,
                           ERROR_INVALID_INDEX,
                           ERROR_INVALID_MSGBOX_STYLE,
                           ERROR_INVALID_THREAD_ID,
                           ERROR_INVALID_SHOWWIN_COMMAND,
                           ERROR_RESOURCE_TYPE_NOT_FOUND,
                           ERROR_RESOURCE_NAME_NOT_FOUND,
                           ERROR_RESOURCE_LANG_NOT_FOUND,
                           ERROR_NOT_ENOUGH_QUOTA};
    for (DWORD code : codes) {
        char* text = nullptr;
        const DWORD length = FormatMessageA(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                FORMAT_MESSAGE_ALLOCATE_BUFFER,
            nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
        ASSERT_GT(length, 2u) << code;
        EXPECT_EQ(std::string(text + length - 2), "\r\n") << code;
        EXPECT_EQ(LocalFree(text), nullptr);
    }
    // FormatMessageA's own answer to an empty result has no text, as under
    // Wine, whose texts ours follow where the documentation gives none.
    char* text = nullptr;
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_ALLOCATE_BUFFER,
                             nullptr, ERROR_NO_WORK_DONE, LANG_USER_DEFAULT,
                             reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(testing::Live().local_allocations, 0);
}

TEST_F(HookTest, LocalFreeOfAForeignPointerFailsCleanly) {
    int not_local = 0;
    SetLastError(0);
    EXPECT_EQ(LocalFree(&not_local), &not_local);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace conformance
