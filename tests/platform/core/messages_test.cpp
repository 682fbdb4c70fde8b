// Message queues: posting, peeking and waiting, WM_QUIT's place, threads,
// sending and dispatching, keyboard translation, accelerators and the
// default procedure's actions.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

using MessageTest = PlatformTest;

constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;

TEST_F(MessageTest, PeekWithoutRemovingLeavesTheMessage) {
    ASSERT_TRUE(PostMessageA(nullptr, kFirst, 11, 22));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kFirst);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kFirst);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 22);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitComesOnceNoOtherPostedMessageIsLeft) {
    PostMessageA(nullptr, kFirst, 0, 0);
    PostQuitMessage(3);
    PostMessageA(nullptr, kSecond, 0, 0);
    MSG msg = {};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, kFirst);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, kSecond);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // It is delivered once.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, PeekingLeavesTheQuitInPlace) {
    PostQuitMessage(9);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 9u);
}

// GetMessageA returns 0 for every WM_QUIT it retrieves, however it came.
struct QuitCase {
    const char* name;
    std::function<void()> post;
};

class QuitTest : public PlatformTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, GetMessageReturnsZeroForIt) {
    GetParam().post();
    MSG msg = {};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitTest,
    ::testing::Values(QuitCase{"PostQuitMessage", [] { PostQuitMessage(5); }},
                      QuitCase{"PostMessageA", [] { PostMessageA(nullptr, WM_QUIT, 5, 0); }},
                      QuitCase{"PostThreadMessageA",
                               [] { PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 5, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The quit is retrieved whatever the range filter, even while other posted
// messages wait outside it; they stay.
TEST_F(MessageTest, QuitPassesEveryRangeFilter) {
    PostMessageA(nullptr, kFirst, 0, 0);
    PostQuitMessage(4);
    MSG msg = {};
    EXPECT_EQ(GetMessageA(&msg, nullptr, kSecond, kSecond), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kFirst);
}

TEST_F(MessageTest, QuitPassesAWindowFilter) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    PostMessageA(nullptr, kFirst, 0, 0);
    PostQuitMessage(2);
    MSG msg = {};
    EXPECT_EQ(GetMessageA(&msg, hwnd, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
}

// A WM_QUIT posted like any other message is filtered like one.
TEST_F(MessageTest, APostedQuitKeepsItsPlaceAndFilter) {
    PostMessageA(nullptr, WM_QUIT, 1, 0);
    PostMessageA(nullptr, kFirst, 0, 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kFirst, kFirst, PM_REMOVE));
    EXPECT_EQ(msg.message, kFirst);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(MessageTest, FiltersChooseByRangeAndWindow) {
    HWND first = MakeWindow(WS_POPUP);
    HWND second = MakeWindow(WS_POPUP);
    ASSERT_NE(second, nullptr);
    PostMessageA(first, kFirst, 1, 0);
    PostMessageA(second, kSecond, 2, 0);
    PostMessageA(second, kFirst, 3, 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kSecond, kSecond, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, second, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(MessageTest, GetMessageWaitsForAThreadMessageFromAnotherThread) {
    MSG msg = {};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
    const DWORD me = GetCurrentThreadId();
    std::atomic<BOOL> posted{FALSE};
    std::thread poster([&] { posted = PostThreadMessageA(me, kFirst, 42, 0); });
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(msg.message, kFirst);
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageTest, PostThreadMessageToANonexistentThreadFails) {
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(0xFFFFFFF0u, kFirst, 0, 0));
    // Windows documents ERROR_INVALID_THREAD_ID; Wine answers
    // ERROR_INVALID_PARAMETER. Our implementation follows the documentation.
#if defined(_WIN32)
    EXPECT_TRUE(GetLastError() == ERROR_INVALID_THREAD_ID ||
                GetLastError() == ERROR_INVALID_PARAMETER)
        << GetLastError();
#else
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
#endif
}

TEST_F(MessageTest, AWindowsPostedMessagesRunOnItsOwnThread) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    std::thread poster([&] {
        PostMessageA(hwnd, kFirst, 5, 0);
        PostQuitMessage(0);  // the poster's own queue, not ours
        PostMessageA(hwnd, kSecond, 6, 0);
    });
    poster.join();
    MSG msg = {};
    recorder_.Clear();
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    Dispatch(msg);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    Dispatch(msg);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{kFirst, kPosted | kWParam, 5}, {kSecond, kPosted | kWParam, 6}}));
    EXPECT_EQ(recorder_.First(kFirst)->thread, GetCurrentThreadId());
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, SendMessageCallsTheProcedureDirectly) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.answers[kFirst] = 42;
    recorder_.Clear();
    EXPECT_EQ(SendMessageA(hwnd, kFirst, 7, 8), 42);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{kFirst, kWParam | kLParam, 7, 8}}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, ASendFromAnotherThreadRunsOnTheWindowsThread) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.answers[kFirst] = 17;
    MSG msg = {};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD me = GetCurrentThreadId();
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        answer = SendMessageA(hwnd, kFirst, 0, 0);
        PostThreadMessageA(me, kSecond, 0, 0);
    });
    // The send runs while this thread waits for its own messages.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != kSecond)
        DispatchMessageA(&msg);
    sender.join();
    EXPECT_EQ(answer, 17);
    ASSERT_NE(recorder_.First(kFirst), nullptr);
    EXPECT_EQ(recorder_.First(kFirst)->thread, me);
}

TEST_F(MessageTest, PostsFromManyThreadsAllArriveInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    MSG msg = {};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD me = GetCurrentThreadId();
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([=] {
            for (int i = 0; i < kEach; ++i)
                PostThreadMessageA(me, kFirst, static_cast<WPARAM>(t), static_cast<LPARAM>(i));
        });
    std::vector<LPARAM> next(kThreads, 0);
    for (int received = 0; received < kThreads * kEach; ++received) {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        ASSERT_EQ(msg.message, kFirst);
        ASSERT_LT(msg.wParam, static_cast<WPARAM>(kThreads));
        ASSERT_EQ(msg.lParam, next[msg.wParam]) << "thread " << msg.wParam;
        ++next[msg.wParam];
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A sends to B's window while B's procedure sends back to A's: each waiting
// sender serves the sends made to it, so neither waits for ever.
TEST_F(MessageTest, NestedSendsBetweenTwoThreadsComplete) {
    HWND here = MakeWindow(WS_POPUP);
    ASSERT_NE(here, nullptr);
    MSG msg = {};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD me = GetCurrentThreadId();
    std::atomic<HWND> there{nullptr};
    std::atomic<LRESULT> answer{0};
    recorder_.answers[kSecond] = 40;
    recorder_.on_message = [&](HWND, UINT message, WPARAM, LPARAM) {
        if (message == kFirst)
            recorder_.answers[kFirst] = 1 + SendMessageA(there.load(), kSecond, 0, 0);
    };
    std::thread other([&] {
        HWND window = CreateWindowExA(0, kClassName, "there", WS_POPUP, 0, 0, 50, 50, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        there = window;
        answer = SendMessageA(here, kFirst, 0, 0);
        DestroyWindow(window);
        PostThreadMessageA(me, WM_USER + 9, 0, 0);
    });
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != WM_USER + 9)
        DispatchMessageA(&msg);
    other.join();
    EXPECT_EQ(answer, 41);
}

TEST_F(MessageTest, DispatchRunsTheProcedureWithTheMessage) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.answers[kFirst] = 5;
    PostMessageA(hwnd, kFirst, 3, 4);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, kFirst, kFirst, PM_REMOVE));
    recorder_.Clear();
    EXPECT_EQ(Dispatch(msg), 5);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{kFirst, kPosted | kWParam | kLParam, 3, 4}}));
}

TEST_F(MessageTest, TranslateMessageMakesTheCharacterOfAKey) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    // 'A' with its scan code (0x1E) and a repeat count of 1.
    const MSG key = {hwnd, WM_KEYDOWN, 'A', 1 | (0x1E << 16), 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    const MSG other = {hwnd, kFirst, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(MessageTest, AMatchingAcceleratorBecomesACommandAndTakesTheKey) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    ACCEL entries[] = {{FVIRTKEY, VK_F5, 100}, {FVIRTKEY, VK_F6, 101}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    ASSERT_NE(table, nullptr);
    MSG f6 = {hwnd, WM_KEYDOWN, VK_F6, 1 | (0x40 << 16), 0, {0, 0}};
    recorder_.Clear();
    EXPECT_NE(TranslateAcceleratorA(hwnd, table, &f6), 0);
    // 1 in the high word: from an accelerator.
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_COMMAND, kWParam, MAKEWPARAM(101, 1)}}));
    MSG other = {hwnd, WM_KEYDOWN, VK_F7, 1 | (0x41 << 16), 0, {0, 0}};
    recorder_.Clear();
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &other), 0);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &f6), 0);
}

TEST_F(MessageTest, DefaultCloseDestroysTheWindow) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    EXPECT_EQ(DefWindowProcA(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_DESTROY}, {WM_NCDESTROY}}));
}

TEST_F(MessageTest, SystemCloseCommandSendsClose) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED | WS_SYSMENU);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_SYSCOMMAND, kWParam, SC_CLOSE},
                                 {WM_CLOSE, kDefProc},
                                 {WM_DESTROY, kDefProc},
                                 {WM_NCDESTROY, kDefProc}}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageTest, AltF4AsksTheWindowToClose) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED | WS_SYSMENU | WS_VISIBLE);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(WaitForFocus(hwnd));
    recorder_.Clear();
    // Bit 29: Alt is down. Scan code 0x3E is F4.
    const LPARAM alt_f4 = 1 | (0x3E << 16) | (LPARAM{1} << 29);
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, alt_f4);
    Pump();  // the system command is posted
    std::vector<Expected> expected = {{WM_SYSKEYDOWN, kWParam, VK_F4}};
    expected.insert(expected.end(), kCloseVisible.begin(), kCloseVisible.end());
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, expected));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageTest, F4WithoutAltDoesNothing) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED | WS_SYSMENU);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | (0x3E << 16));
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_SYSKEYDOWN}}));
}

TEST_F(MessageTest, DefaultResultsOfPlainMessages) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    CREATESTRUCTA create = {};
    create.lpszName = "Conformance";
    create.lpszClass = kClassName;
    EXPECT_EQ(DefWindowProcA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)), TRUE);
    EXPECT_EQ(DefWindowProcA(hwnd, kFirst, 1, 2), 0);
    EXPECT_EQ(DefWindowProcA(hwnd, WM_APP + 3, 1, 2), 0);
    EXPECT_EQ(DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed")), TRUE);
    EXPECT_EQ(DefWindowProcA(hwnd, WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(MessageTest, MessagesPostedToADestroyedWindowAreDropped) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    PostMessageA(hwnd, kFirst, 0, 0);
    PostMessageA(nullptr, kSecond, 0, 0);
    DestroyWindow(hwnd);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kSecond);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The keypad's operator keys and its decimal point make their characters too.
TEST_F(MessageTest, TranslateMessageMakesTheKeypadsOperatorsAndPoint) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    struct Key {
        UINT key;
        LPARAM scan;  // scan code and extended-key bit
        char character;
    };
    const LPARAM kExtended = LPARAM{1} << 24;
    for (const Key k :
         {Key{VK_MULTIPLY, 0x37, '*'}, Key{VK_ADD, 0x4E, '+'}, Key{VK_SUBTRACT, 0x4A, '-'},
          Key{VK_DIVIDE, 0x35 | (kExtended >> 16), '/'}, Key{VK_DECIMAL, 0x53, '.'}}) {
        const MSG key = {hwnd, WM_KEYDOWN, k.key, 1 | (k.scan << 16), 0, {0, 0}};
        EXPECT_TRUE(TranslateMessage(&key));
        MSG msg = {};
        ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) << k.character;
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR)) << k.character;
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(k.character));
        EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    }
}

// Shift held or released, as TranslateMessage reads it: natively the
// thread's key state follows the keys it retrieves from the user; on
// Windows it is set directly.
void HoldShift(HWND hwnd, bool down) {
#if defined(_WIN32)
    (void)hwnd;
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(state);
#else
    if (down)
        brindle::platform::testing::KeyDown(hwnd, VK_SHIFT);
    else
        brindle::platform::testing::KeyUp(hwnd, VK_SHIFT);
    MSG msg;
    PeekMessageA(&msg, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
#endif
}

// The US layout's punctuation keys and its digits make their characters,
// plain and with Shift.
TEST_F(MessageTest, TranslateMessageMakesTheUsLayoutsPunctuation) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    struct Key {
        UINT key;
        LPARAM scan;
        char plain;
        char shifted;
    };
    const Key keys[] = {
        {VK_OEM_1, 0x27, ';', ':'},      {VK_OEM_PLUS, 0x0D, '=', '+'},
        {VK_OEM_COMMA, 0x33, ',', '<'},  {VK_OEM_MINUS, 0x0C, '-', '_'},
        {VK_OEM_PERIOD, 0x34, '.', '>'}, {VK_OEM_2, 0x35, '/', '?'},
        {VK_OEM_3, 0x29, '`', '~'},      {VK_OEM_4, 0x1A, '[', '{'},
        {VK_OEM_5, 0x2B, '\\', '|'},     {VK_OEM_6, 0x1B, ']', '}'},
        {VK_OEM_7, 0x28, '\'', '"'},     {'1', 0x02, '1', '!'},
        {'2', 0x03, '2', '@'},           {'5', 0x06, '5', '%'},
        {'9', 0x0A, '9', '('},           {'0', 0x0B, '0', ')'},
    };
    for (const bool shift : {false, true}) {
        HoldShift(hwnd, shift);
        for (const Key& k : keys) {
            const char expected = shift ? k.shifted : k.plain;
            SCOPED_TRACE(std::string(1, expected));
            const MSG key = {hwnd, WM_KEYDOWN, k.key, 1 | (k.scan << 16), 0, {0, 0}};
            EXPECT_TRUE(TranslateMessage(&key));
            MSG msg = {};
            ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(static_cast<unsigned char>(expected)));
            EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
        }
    }
    HoldShift(hwnd, false);
}

// Releasing F10, or Alt pressed alone, reaches DefWindowProcA, which sends
// WM_SYSCOMMAND / SC_KEYMENU to the top-level window (the test answers it,
// so no menu loop starts). Another key between press and release, or a
// release without its press, opens nothing.
struct KeyEvent {
    bool to_child;
    UINT message;
    WPARAM key;
    LPARAM lparam;
};

constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kReleaseBits = LPARAM{3} << 30;
constexpr LPARAM kAltScan = LPARAM{0x38} << 16;
constexpr LPARAM kF10Scan = LPARAM{0x44} << 16;
constexpr LPARAM kAScan = LPARAM{0x1E} << 16;

constexpr KeyEvent AltDown(bool child = false) {
    return {child, WM_SYSKEYDOWN, VK_MENU, 1 | kAltScan | kAltBit};
}
constexpr KeyEvent AltUp(bool child = false) {
    return {child, WM_SYSKEYUP, VK_MENU, 1 | kAltScan | kReleaseBits};
}

struct KeyMenuCase {
    const char* name;
    std::vector<KeyEvent> keys;
    bool opens;  // the top-level window gets SC_KEYMENU at the last release
};

class KeyMenuTest : public PlatformTest, public ::testing::WithParamInterface<KeyMenuCase> {};

TEST_P(KeyMenuTest, OpensTheMenuOnlyForAKeyReleasedAlone) {
    HWND top = MakeWindow(WS_OVERLAPPED | WS_SYSMENU);
    ASSERT_NE(top, nullptr);
    HWND child = MakeWindow(WS_CHILD, top, WS_EX_NOPARENTNOTIFY, 40, 30);
    ASSERT_NE(child, nullptr);
    recorder_.answers[WM_SYSCOMMAND] = 0;
    recorder_.Clear();
    std::vector<Expected> expected;
    for (const KeyEvent& k : GetParam().keys) {
        SendMessageA(k.to_child ? child : top, k.message, k.key, k.lparam);
        expected.push_back({k.message, (k.to_child ? kChild : 0u) | kWParam, k.key});
    }
    if (GetParam().opens)
        expected.push_back({WM_SYSCOMMAND, kDefProc | kWParam | kLParam, SC_KEYMENU, 0});
    EXPECT_TRUE(MatchesSequence(recorder_, {top, nullptr, child}, expected));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << msg.message;
}

const KeyMenuCase kKeyMenuCases[] = {
    {"AltAlone", {AltDown(), AltUp()}, true},
    {"AltReleasedAsAPlainKey",
     {AltDown(), {false, WM_KEYUP, VK_MENU, 1 | kAltScan | kReleaseBits}},
     true},
    {"F10",
     {{false, WM_SYSKEYDOWN, VK_F10, 1 | kF10Scan},
      {false, WM_SYSKEYUP, VK_F10, 1 | kF10Scan | kReleaseBits}},
     true},
    {"F10AsAPlainKey",
     {{false, WM_KEYDOWN, VK_F10, 1 | kF10Scan},
      {false, WM_KEYUP, VK_F10, 1 | kF10Scan | kReleaseBits}},
     true},
    {"FromAChildToItsTopLevelWindow", {AltDown(true), AltUp(true)}, true},
    {"PressedOnOneWindowReleasedOnAnother", {AltDown(), AltUp(true)}, true},
    {"AltWithALetter",
     {AltDown(),
      {false, WM_SYSKEYDOWN, 'A', 1 | kAScan | kAltBit},
      {false, WM_SYSKEYUP, 'A', 1 | kAScan | kAltBit | kReleaseBits},
      AltUp()},
     false},
    {"AltThenF10",
     {AltDown(),
      {false, WM_SYSKEYDOWN, VK_F10, 1 | kF10Scan | kAltBit},
      {false, WM_SYSKEYUP, VK_F10, 1 | kF10Scan | kAltBit | kReleaseBits}},
     false},
    {"AltWithoutItsContextBit",
     {{false, WM_KEYDOWN, VK_MENU, 1 | kAltScan},
      {false, WM_KEYUP, VK_MENU, 1 | kAltScan | kReleaseBits}},
     false},
    {"ReleasesWithoutPresses",
     {AltUp(), {false, WM_KEYUP, VK_F10, 1 | kF10Scan | kReleaseBits}},
     false},
    {"ShiftThenAltReleased",
     {{false, WM_SYSKEYDOWN, VK_SHIFT, 1 | (LPARAM{0x2A} << 16) | kAltBit}, AltUp()},
     false},
#if !defined(_WIN32)
    // Holding Alt repeats its press; it is still Alt alone. (Wine forgets
    // the press at its first repeat.)
    {"AltHeldDown",
     {AltDown(), {false, WM_SYSKEYDOWN, VK_MENU, AltDown().lparam | (LPARAM{1} << 30)}, AltUp()},
     true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyMenuTest, ::testing::ValuesIn(kKeyMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The default background erase erases only with a class brush, and the
// default hit test knows the client area, the caption and the outside.
class DefaultAnswerTest : public PlatformTest {
protected:
    HWND MakeWindowOfBrushlessClass() {
        WNDCLASSEXA brushless = {};
        brushless.cbSize = sizeof brushless;
        brushless.lpfnWndProc = RecordingProc;
        brushless.hInstance = instance_;
        brushless.lpszClassName = "BrindleBrushless";
        if (RegisterClassExA(&brushless) == 0)
            return nullptr;
        registered_ = true;
        HWND hwnd = CreateWindowExA(0, "BrindleBrushless", "", WS_POPUP, 0, 0, 50, 50, nullptr,
                                    nullptr, instance_, nullptr);
        if (hwnd != nullptr)
            windows_.push_back(hwnd);
        return hwnd;
    }
    void TearDown() override {
        PlatformTest::TearDown();
        if (registered_)
            UnregisterClassA("BrindleBrushless", instance_);
    }
    bool registered_ = false;
};

TEST_F(DefaultAnswerTest, EraseBackgroundReportsWhetherAClassBrushErased) {
    HWND brushed = MakeWindow(WS_POPUP);
    HWND brushless = MakeWindowOfBrushlessClass();
    ASSERT_NE(brushless, nullptr);
    HDC dc = GetDC(brushed);
    EXPECT_NE(DefWindowProcA(brushed, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(brushed, dc);
    dc = GetDC(brushless);
    EXPECT_EQ(DefWindowProcA(brushless, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(brushless, dc);
}

TEST_F(DefaultAnswerTest, HitTestingFindsTheClientTheCaptionAndTheOutside) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_CAPTION, nullptr, 0, 200, 150);
    ASSERT_NE(hwnd, nullptr);
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int caption_y = outer.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
    const struct {
        int x, y;
        LRESULT hit;
    } points[] = {
        {outer.left + 100, outer.top + 100, HTCLIENT},
        {outer.left + 100, caption_y, HTCAPTION},
        {outer.left - 5, outer.top + 100, HTNOWHERE},
        {outer.right + 40, outer.bottom + 40, HTNOWHERE},
    };
    for (const auto& p : points)
        EXPECT_EQ(DefWindowProcA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), p.hit)
            << p.x << "," << p.y;
    // A thick frame's sides and corners size the window; a thin border does not.
    HWND sizable = MakeWindow(WS_POPUP | WS_THICKFRAME, nullptr, 0, 200, 150);
    HWND bordered = MakeWindow(WS_POPUP | WS_BORDER, nullptr, 0, 200, 150);
    ASSERT_NE(bordered, nullptr);
    GetWindowRect(sizable, &outer);
    const struct {
        HWND hwnd;
        int x, y;
        LRESULT hit;
    } edges[] = {
        {sizable, outer.left + 1, outer.top + 75, HTLEFT},
        {sizable, outer.right - 1, outer.top + 75, HTRIGHT},
        {sizable, outer.left + 100, outer.bottom - 1, HTBOTTOM},
        {sizable, outer.right - 1, outer.bottom - 1, HTBOTTOMRIGHT},
        {bordered, outer.left, outer.top + 75, HTBORDER},
    };
    for (const auto& e : edges)
        EXPECT_EQ(DefWindowProcA(e.hwnd, WM_NCHITTEST, 0, MAKELPARAM(e.x, e.y)), e.hit)
            << e.x << "," << e.y;
}

// The exact comparison itself: a stray, missing or reordered message, or
// one sent the wrong way, fails; an optional one may be there or not.
TEST(SequenceCheck, FailsOnEveryDifferenceButOptionalEntries) {
    const HWND window = reinterpret_cast<HWND>(uintptr_t{0x1000});
    const HWND parent = reinterpret_cast<HWND>(uintptr_t{0x2000});
    auto received = [&](std::vector<Recorded> messages) {
        Recorder recorder;
        recorder.messages = std::move(messages);
        return recorder;
    };
    const Recorded create = {window, WM_CREATE, 0, 0, 0, kSent};
    const Recorded size = {window, WM_SIZE, 0, 7, 0, kSent};
    const Recorded size_by_defproc = {window, WM_SIZE, 0, 7, 0, kDefProc};
    const Recorded notify = {parent, WM_PARENTNOTIFY, 1, 0, 0, kSent};
    const std::vector<Expected> table = {
        {WM_CREATE}, {WM_SIZE, kLParam, 0, 7}, {WM_PAINT, kOptional}, {WM_PARENTNOTIFY, kParent}};
    const Roles roles = {window, parent};
    EXPECT_TRUE(MatchesSequence(received({create, size, notify}), roles, table));
    EXPECT_TRUE(MatchesSequence(
        received({create, size, {window, WM_PAINT, 0, 0, 0, kSent}, notify}), roles, table));
    EXPECT_FALSE(MatchesSequence(received({size, create, size, notify}), roles, table));
    EXPECT_FALSE(MatchesSequence(received({create, notify}), roles, table));
    EXPECT_FALSE(MatchesSequence(received({create, size, notify, size}), roles, table));
    EXPECT_FALSE(MatchesSequence(received({create, size_by_defproc, notify}), roles, table));
    EXPECT_FALSE(MatchesSequence(received({create, {window, WM_SIZE, 0, 8, 0, kSent}, notify}),
                                 roles, table));
    EXPECT_FALSE(MatchesSequence(
        received({create, size, {window, WM_PARENTNOTIFY, 1, 0, 0, kSent}}), roles, table));
}

}  // namespace
}  // namespace conformance
