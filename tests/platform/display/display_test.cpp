// The display seam from the core's side (native only): the one reading of a
// message box's type, the choice of a backend, the defaults of empty slots
// and the capabilities read from them, sleeping in a backend's wait() until
// a post or an event, and asking every window to close.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/display/display.h"
#include "tests/platform/core/support.h"

namespace {

using brindle::platform::DisplayBackend;
using brindle::platform::DisplayEntry;
using brindle::platform::DisplayEvent;
using brindle::platform::MessageBoxSpec;
using conformance::PlatformTest;
namespace testing = brindle::platform::testing;

// ---------------------------------------------------------------------------
// Message box types, as Microsoft documents MessageBox: the buttons of each
// set in order, the default for each MB_DEFBUTTONn (a default past the last
// button falls back to the first), and Escape: Cancel where the box has it,
// OK for a box with only OK, nothing for the others.

struct BoxCase {
    const char* name;
    unsigned type;
    std::vector<int> buttons;
    std::vector<std::string> labels;
    int defaults[4];  // MB_DEFBUTTON1 .. MB_DEFBUTTON4
    int escape;
};

const BoxCase kBoxCases[] = {
    {"Ok", MB_OK, {IDOK}, {"OK"}, {IDOK, IDOK, IDOK, IDOK}, IDOK},
    {"OkCancel",
     MB_OKCANCEL,
     {IDOK, IDCANCEL},
     {"OK", "Cancel"},
     {IDOK, IDCANCEL, IDOK, IDOK},
     IDCANCEL},
    {"AbortRetryIgnore",
     MB_ABORTRETRYIGNORE,
     {IDABORT, IDRETRY, IDIGNORE},
     {"Abort", "Retry", "Ignore"},
     {IDABORT, IDRETRY, IDIGNORE, IDABORT},
     0},
    {"YesNoCancel",
     MB_YESNOCANCEL,
     {IDYES, IDNO, IDCANCEL},
     {"Yes", "No", "Cancel"},
     {IDYES, IDNO, IDCANCEL, IDYES},
     IDCANCEL},
    {"YesNo", MB_YESNO, {IDYES, IDNO}, {"Yes", "No"}, {IDYES, IDNO, IDYES, IDYES}, 0},
    {"RetryCancel",
     MB_RETRYCANCEL,
     {IDRETRY, IDCANCEL},
     {"Retry", "Cancel"},
     {IDRETRY, IDCANCEL, IDRETRY, IDRETRY},
     IDCANCEL},
    {"CancelTryContinue",
     MB_CANCELTRYCONTINUE,
     {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
     {"Cancel", "Try Again", "Continue"},
     {IDCANCEL, IDTRYAGAIN, IDCONTINUE, IDCANCEL},
     IDCANCEL},
};

const unsigned kDefaultButtons[4] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3, MB_DEFBUTTON4};

class MessageBoxTypes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxTypes, ReadAsDocumented) {
    const BoxCase& c = GetParam();
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("MB_DEFBUTTON" + std::to_string(d + 1));
        // Icons and modality do not change the buttons.
        const MessageBoxSpec box =
            brindle::platform::ReadMessageBoxType(c.type | kDefaultButtons[d] | MB_ICONWARNING);
        ASSERT_EQ(box.button_count, static_cast<int>(c.buttons.size()));
        for (int i = 0; i < box.button_count; ++i) {
            EXPECT_EQ(box.buttons[i].id, c.buttons[i]);
            EXPECT_EQ(box.buttons[i].label, c.labels[i]);
        }
        ASSERT_GE(box.default_button, 0);
        ASSERT_LT(box.default_button, box.button_count);
        EXPECT_EQ(box.buttons[box.default_button].id, c.defaults[d]);
        EXPECT_EQ(box.escape_answer, c.escape);
        EXPECT_EQ(box.icon, MessageBoxSpec::Icon::kWarning);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySet, MessageBoxTypes, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxIcons, ReadFromTheIconBits) {
    using Icon = MessageBoxSpec::Icon;
    EXPECT_EQ(brindle::platform::ReadMessageBoxType(MB_OK).icon, Icon::kNone);
    EXPECT_EQ(brindle::platform::ReadMessageBoxType(MB_ICONERROR).icon, Icon::kError);
    EXPECT_EQ(brindle::platform::ReadMessageBoxType(MB_ICONQUESTION).icon, Icon::kQuestion);
    EXPECT_EQ(brindle::platform::ReadMessageBoxType(MB_ICONINFORMATION).icon, Icon::kInformation);
}

// On a display that shows no boxes, MessageBoxA writes the box to stderr
// and answers its default button: the same reading as every display.
class HeadlessBoxes : public PlatformTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(HeadlessBoxes, AnswerTheDefaultButton) {
    const BoxCase& c = GetParam();
    for (int d = 0; d < 4; ++d) {
        ::testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, "text", "caption", c.type | kDefaultButtons[d]);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
        EXPECT_EQ(answer, c.defaults[d]) << "MB_DEFBUTTON" << d + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySet, HeadlessBoxes, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Choosing a backend.

const DisplayBackend kEmpty = {};
const DisplayEntry kWindowed = {"win", "real windows", &kEmpty, true};
const DisplayEntry kMemory = {"mem", "in memory", &kEmpty, false};

struct ChoiceCase {
    const char* name;
    std::vector<DisplayEntry> entries;
    const char* requested;
    const char* chosen;  // null: refused
    const char* error;
};

class DisplayChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayChoice, FollowsTheNameOrTheFirstThatShowsWindows) {
    const ChoiceCase& c = GetParam();
    std::string error;
    const DisplayEntry* chosen = brindle::platform::ChooseDisplay(c.entries, c.requested, &error);
    if (c.chosen == nullptr) {
        EXPECT_EQ(chosen, nullptr);
        EXPECT_EQ(error, c.error);
    } else {
        ASSERT_NE(chosen, nullptr) << error;
        EXPECT_STREQ(chosen->name, c.chosen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoice,
    ::testing::Values(
        ChoiceCase{"Unset", {kMemory, kWindowed}, nullptr, "win", ""},
        ChoiceCase{"Empty", {kMemory, kWindowed}, "", "win", ""},
        ChoiceCase{"Named", {kWindowed, kMemory}, "mem", "mem", ""},
        ChoiceCase{"Unknown",
                   {kWindowed, kMemory},
                   "gl",
                   nullptr,
                   "unknown display \"gl\" (known: \"win\", \"mem\")"},
        ChoiceCase{"CaseMatters",
                   {kWindowed, kMemory},
                   "MEM",
                   nullptr,
                   "unknown display \"MEM\" (known: \"win\", \"mem\")"},
        ChoiceCase{"NoWindowDisplay",
                   {kMemory},
                   nullptr,
                   nullptr,
                   "this build has no window display (known: \"mem\"; BRINDLE_DISPLAY names one)"},
        ChoiceCase{"NoneAtAll", {}, "mem", nullptr, "unknown display \"mem\" (known: none)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayRegistry, HasTheHeadlessDisplayAndNamesEachBackendOnce) {
    const DisplayEntry* headless = brindle::platform::FindDisplay("headless");
    ASSERT_NE(headless, nullptr);
    EXPECT_FALSE(headless->shows_windows);
    EXPECT_EQ(brindle::platform::FindDisplay("bogus"), nullptr);
    EXPECT_EQ(brindle::platform::FindDisplay(nullptr), nullptr);
    std::vector<std::string> names;
    for (const DisplayEntry& entry : brindle::platform::Displays()) {
        EXPECT_NE(entry.table, nullptr);
        EXPECT_NE(std::string(entry.description), "");
        for (const std::string& seen : names)
            EXPECT_NE(seen, entry.name);
        names.push_back(entry.name);
    }
}

TEST(DisplayCapabilities, FollowTheSlotsABackendFills) {
    const auto none = brindle::platform::CapabilitiesOf(DisplayBackend{});
    EXPECT_FALSE(none.can_wait || none.needs_polling || none.shows_boxes);

    DisplayBackend polled = {};
    polled.poll_event = [](DisplayEvent*) { return false; };
    const auto polling = brindle::platform::CapabilitiesOf(polled);
    EXPECT_TRUE(polling.needs_polling);
    EXPECT_FALSE(polling.can_wait);

    DisplayBackend waiting = polled;
    waiting.wait = [](int) {};
    waiting.wake = [] {};
    waiting.message_box = [](const MessageBoxSpec&) { return IDOK; };
    const auto waits = brindle::platform::CapabilitiesOf(waiting);
    EXPECT_TRUE(waits.can_wait);
    EXPECT_FALSE(waits.needs_polling) << "a backend that wakes the core is not polled";
    EXPECT_TRUE(waits.shows_boxes);

    DisplayBackend half = {};
    half.wait = [](int) {};  // no wake: nothing could end the wait
    EXPECT_FALSE(brindle::platform::CapabilitiesOf(half).can_wait);
}

// ---------------------------------------------------------------------------
// A backend that fills no slot at all still runs every call the core makes.

class EmptyBackend : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        brindle::platform::UseDisplay(kEmpty, "empty");
    }
};

TEST_F(EmptyBackend, EverySlotHasADefault) {
    EXPECT_STREQ(brindle::platform::CurrentDisplayName(), "empty");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 8, 8);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = GetDC(hwnd);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 8, 8, nullptr, 0, 0, WHITENESS));
    ReleaseDC(hwnd, dc);
    SetWindowTextA(hwnd, "renamed");
    SetWindowPos(hwnd, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(hwnd, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST_F(EmptyBackend, TheTestsScreenSizeHoldsOnAnyDisplay) {
    testing::SetScreenSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    testing::Reset();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    PlatformTest::SetUp();
}

// ---------------------------------------------------------------------------
// A backend that can wait: the core sleeps in its wait() while windows are
// shown, and whatever wakes a queue wakes the backend.

struct WaitingBackend {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
    std::deque<DisplayEvent> events;
    int waits = 0;  // calls of wait()
    int wakes = 0;
    std::vector<MessageBoxSpec> boxes;

    void Emit(const DisplayEvent& event) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        }
        cv.notify_all();
    }
};

WaitingBackend& Waiting() {
    static WaitingBackend backend;
    return backend;
}

const DisplayBackend kWaiting = [] {
    DisplayBackend table = {};
    table.poll_event = [](DisplayEvent* event) {
        std::lock_guard<std::mutex> lock(Waiting().mutex);
        if (Waiting().events.empty())
            return false;
        *event = Waiting().events.front();
        Waiting().events.pop_front();
        return true;
    };
    table.wait = [](int) {
        std::unique_lock<std::mutex> lock(Waiting().mutex);
        ++Waiting().waits;
        // Bounded, so that a wake the core fails to give shows as a second
        // wait rather than as a test that never ends.
        Waiting().cv.wait_for(lock, std::chrono::seconds(5),
                              [] { return Waiting().woken || !Waiting().events.empty(); });
        Waiting().woken = false;
    };
    table.wake = [] {
        {
            std::lock_guard<std::mutex> lock(Waiting().mutex);
            Waiting().woken = true;
            ++Waiting().wakes;
        }
        Waiting().cv.notify_all();
    };
    table.message_box = [](const MessageBoxSpec& box) {
        std::lock_guard<std::mutex> lock(Waiting().mutex);
        Waiting().boxes.push_back(box);
        return IDRETRY;
    };
    return table;
}();

class WaitingDisplay : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Waiting().woken = false;
        Waiting().events.clear();
        Waiting().waits = Waiting().wakes = 0;
        Waiting().boxes.clear();
        brindle::platform::UseDisplay(kWaiting, "waiting");
    }

    static int Waits() {
        std::lock_guard<std::mutex> lock(Waiting().mutex);
        return Waiting().waits;
    }

    // Runs `action` on another thread once this one sleeps in wait().
    static std::thread WhenWaiting(std::function<void()> action, int waits = 1) {
        return std::thread([action, waits] {
            while (Waits() < waits)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            action();
        });
    }
};

TEST_F(WaitingDisplay, APostFromAnotherThreadWakesTheWait) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    conformance::Pump();  // its first paint
    const DWORD me = GetCurrentThreadId();
    std::thread poster = WhenWaiting([&] { PostThreadMessageA(me, WM_APP + 1, 7, 0); });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    poster.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 1));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(Waits(), 1) << "the core slept in one wait instead of looking again and again";
    EXPECT_GE(Waiting().wakes, 1);
    DestroyWindow(hwnd);
}

TEST_F(WaitingDisplay, AnEventOfTheDisplayEndsTheWait) {
    HWND hwnd = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    conformance::Pump();
    std::thread display = WhenWaiting([&] {
        Waiting().Emit(
            {DisplayEvent::Kind::kCloseRequest, reinterpret_cast<uintptr_t>(hwnd), 0, false, 0});
    });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    display.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(Waits(), 1);
}

TEST_F(WaitingDisplay, WithNoWindowShownTheQueueAloneIsWaitedOn) {
    HWND hwnd = MakeWindow(WS_POPUP);  // hidden: nothing on the display
    const DWORD me = GetCurrentThreadId();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostThreadMessageA(me, WM_APP, 0, 0);
    });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    poster.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(Waits(), 0);
    DestroyWindow(hwnd);
}

// One thread at a time waits in the display; it delivers the display's
// events to the other threads' queues too.
TEST_F(WaitingDisplay, TheThreadInTheWaitDeliversEventsForOthers) {
    constexpr UINT kStop = WM_APP + 5;
    HWND mine = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    conformance::Pump();
    DWORD other_thread = 0;
    std::mutex m;
    std::condition_variable ready;
    UINT other_got = 0;
    std::thread other([&] {
        HWND theirs =
            CreateWindowExA(0, conformance::kClassName, "theirs", WS_POPUP | WS_VISIBLE, 0, 0, 10,
                            10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        {
            std::lock_guard<std::mutex> lock(m);
            other_thread = GetCurrentThreadId();
        }
        ready.notify_all();
        MSG msg = {};
        while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != kStop) {
            if (msg.message != WM_PAINT && other_got == 0)
                other_got = msg.message;
            DispatchMessageA(&msg);
        }
        DestroyWindow(theirs);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        ready.wait(lock, [&] { return other_thread != 0; });
    }
    std::thread display = WhenWaiting([&] {
        Waiting().Emit(
            {DisplayEvent::Kind::kCloseRequest, reinterpret_cast<uintptr_t>(mine), 0, false, 0});
    });
    MSG msg = {};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.hwnd, mine);
    display.join();
    PostThreadMessageA(other_thread, kStop, 0, 0);
    other.join();
    EXPECT_EQ(other_got, 0u) << "the close went to the other thread";
}

TEST_F(WaitingDisplay, ABoxGoesToTheBackendAsReadFromItsType) {
    EXPECT_EQ(MessageBoxA(nullptr, "Try again?", "Question", MB_RETRYCANCEL | MB_DEFBUTTON2),
              IDRETRY);
    ASSERT_EQ(Waiting().boxes.size(), 1u);
    const MessageBoxSpec& box = Waiting().boxes[0];
    EXPECT_STREQ(box.text, "Try again?");
    EXPECT_STREQ(box.caption, "Question");
    ASSERT_EQ(box.button_count, 2);
    EXPECT_EQ(box.buttons[box.default_button].id, IDCANCEL);
    EXPECT_EQ(box.escape_answer, IDCANCEL);
}

// ---------------------------------------------------------------------------
// Signals: every shown top-level window is asked to close, as by the user.

TEST_F(PlatformTest, ClosingAllWindowsAsksEachShownTopLevelWindow) {
    HWND first = MakeWindow(WS_SYSMENU | WS_VISIBLE);
    HWND second = MakeWindow(WS_POPUP | WS_VISIBLE);
    HWND hidden = MakeWindow(WS_SYSMENU);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, first);
    ASSERT_NE(child, nullptr);
    conformance::Pump();
    EXPECT_EQ(brindle::platform::RequestCloseOfAllWindows(), 2);
    std::vector<HWND> asked;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_SYSCOMMAND && msg.wParam == SC_CLOSE)
            asked.push_back(msg.hwnd);
    }
    EXPECT_EQ(asked, (std::vector<HWND>{first, second}));
    EXPECT_TRUE(IsWindow(hidden));
}

}  // namespace
