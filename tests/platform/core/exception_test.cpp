// Window procedures that throw. The rule: the exception leaves the call that
// ran the procedure on its thread, once the layer's state is whole again: a
// half-made window is destroyed, a destruction is carried to its end, and a
// sender on another thread gets 0 with ERROR_REQUEST_ABORTED instead of
// waiting for ever. Real Win32 lets the exception through from a
// same-thread SendMessageA and from DispatchMessageA, as here, and those two
// cases run under Wine too; in creation and destruction Win32 swallows it,
// so the rest is ours alone.
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/platform/core/scoped_class.h"

namespace {

#if !defined(_WIN32)
namespace hooks = brindle::platform::testing;
#endif
using hardening::ScopedClass;

struct Boom {
    UINT message;
};

// The messages the test windows of this thread received, and which one
// throws (for which window: null for any).
struct Script {
    std::vector<std::pair<HWND, UINT>> seen;
    UINT throw_on = 0;
    HWND throw_for = nullptr;
    UINT second_throw_on = 0;  // a second procedure that throws as well
    HWND second_throw_for = nullptr;

    int Count(HWND hwnd, UINT message) const {
        int count = 0;
        for (const auto& [h, m] : seen)
            count += h == hwnd && m == message ? 1 : 0;
        return count;
    }
};
Script g_script;

bool Matches(HWND hwnd, UINT message, UINT on, HWND for_window) {
    return on != 0 && message == on && (for_window == nullptr || for_window == hwnd);
}

LRESULT CALLBACK ScriptedProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    g_script.seen.emplace_back(hwnd, message);
    if (Matches(hwnd, message, g_script.throw_on, g_script.throw_for))
        throw Boom{message};
    if (Matches(hwnd, message, g_script.second_throw_on, g_script.second_throw_for))
        throw Boom{message | 0x10000};
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class ExceptionTest : public ::testing::Test {
protected:
    void SetUp() override { g_script = {}; }
    void TearDown() override { g_script = {}; }

    // Another thread can take the layer's lock: the exception left nothing
    // locked.
    static bool LockIsFree(HWND hwnd) {
        auto other = std::async(std::launch::async, [hwnd] { return IsWindow(hwnd); });
        return other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

    ScopedClass class_{"ExceptionTest", ScriptedProc};
#if !defined(_WIN32)
    const int baseline_windows_ = hooks::Live().windows;
#endif
};

TEST_F(ExceptionTest, SendMessageLetsTheExceptionThroughAndTheWindowStays) {
    HWND hwnd = class_.Make(WS_POPUP, 0, 0, 50, 50);
    ASSERT_NE(hwnd, nullptr);
    g_script.throw_on = WM_USER;
    EXPECT_THROW(SendMessageA(hwnd, WM_USER, 0, 0), Boom);
    EXPECT_TRUE(LockIsFree(hwnd));
    g_script.throw_on = 0;
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0), 9);  // "hardening"
}

TEST_F(ExceptionTest, DispatchMessageLetsTheExceptionThrough) {
    HWND hwnd = class_.Make(WS_POPUP, 0, 0, 50, 50);
    ASSERT_NE(hwnd, nullptr);
    g_script.throw_on = WM_USER + 1;
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 0, 0));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_THROW(DispatchMessageA(&msg), Boom);
    EXPECT_TRUE(LockIsFree(hwnd));
    EXPECT_TRUE(IsWindow(hwnd));
}

#if !defined(_WIN32)

struct CreationCase {
    const char* name;
    UINT message;
    DWORD style;
};

class ThrowDuringCreation : public ExceptionTest,
                            public ::testing::WithParamInterface<CreationCase> {};

// Whatever creation message throws, CreateWindowExA leaves no window: the
// half-made one is destroyed (with its WM_NCDESTROY) before the exception
// leaves.
TEST_P(ThrowDuringCreation, LeavesNoHalfMadeWindow) {
    g_script.throw_on = GetParam().message;
    EXPECT_THROW(class_.Make(GetParam().style, 10, 10, 200, 200), Boom);
    g_script.throw_on = 0;
    ASSERT_FALSE(g_script.seen.empty());
    const HWND half_made = g_script.seen.front().first;
    EXPECT_FALSE(IsWindow(half_made));
    EXPECT_EQ(g_script.Count(half_made, WM_NCDESTROY), 1);
    EXPECT_EQ(hooks::Live().windows, baseline_windows_);
    EXPECT_TRUE(LockIsFree(half_made));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ThrowDuringCreation,
    ::testing::Values(CreationCase{"GetMinMaxInfo", WM_GETMINMAXINFO, WS_OVERLAPPED},
                      CreationCase{"NcCreate", WM_NCCREATE, WS_POPUP},
                      CreationCase{"NcCalcSize", WM_NCCALCSIZE, WS_POPUP},
                      CreationCase{"Create", WM_CREATE, WS_POPUP},
                      CreationCase{"Size", WM_SIZE, WS_POPUP},
                      CreationCase{"Move", WM_MOVE, WS_POPUP},
                      CreationCase{"ShowWindow", WM_SHOWWINDOW, WS_POPUP | WS_VISIBLE},
                      CreationCase{"Activate", WM_ACTIVATE, WS_POPUP | WS_VISIBLE}),
    [](const auto& info) { return std::string(info.param.name); });

// The parent hears of a child's making and destruction (WM_PARENTNOTIFY);
// when its procedure throws there, the child is still destroyed or never
// left half-made.
TEST_F(ExceptionTest, AParentThrowingOnItsNotificationLeavesNoChild) {
    HWND parent = class_.Make(WS_POPUP, 0, 0, 200, 200);
    ASSERT_NE(parent, nullptr);
    g_script.throw_on = WM_PARENTNOTIFY;
    g_script.throw_for = parent;
    EXPECT_THROW(class_.Make(WS_CHILD, 0, 0, 50, 50, parent), Boom);
    EXPECT_EQ(hooks::Live().windows, baseline_windows_ + 1);
    g_script.throw_on = 0;
    HWND child = class_.Make(WS_CHILD, 0, 0, 50, 50, parent);
    ASSERT_NE(child, nullptr);
    g_script.throw_on = WM_PARENTNOTIFY;
    EXPECT_THROW(DestroyWindow(child), Boom);
    g_script.throw_on = 0;
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(g_script.Count(child, WM_NCDESTROY), 1);
    EXPECT_TRUE(IsWindow(parent));
}

// Which window of a family throws on which destruction message.
enum class Member { kParent, kChild, kOwned };

struct DestructionCase {
    const char* name;
    Member thrower;
    UINT message;
    Member second_thrower;
    UINT second_message;  // 0: only one throws
};

class ThrowDuringDestruction : public ExceptionTest,
                               public ::testing::WithParamInterface<DestructionCase> {};

// A parent with a child and an owned pop-up. Whichever throws, DestroyWindow
// destroys all three (each with its WM_NCDESTROY) before the first exception
// leaves it.
TEST_P(ThrowDuringDestruction, TheWholeFamilyIsDestroyedAndTheFirstExceptionLeaves) {
    const DestructionCase& c = GetParam();
    HWND parent = class_.Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    ASSERT_NE(parent, nullptr);
    HWND child = class_.Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent);
    HWND owned = class_.Make(WS_POPUP, 0, 0, 50, 50, parent);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(owned, nullptr);
    const HWND members[] = {parent, child, owned};
    g_script.throw_on = c.message;
    g_script.throw_for = members[static_cast<int>(c.thrower)];
    g_script.second_throw_on = c.second_message;
    g_script.second_throw_for = members[static_cast<int>(c.second_thrower)];
    UINT thrown = 0;
    try {
        DestroyWindow(parent);
    } catch (const Boom& boom) {
        thrown = boom.message;
    }
    g_script.throw_on = g_script.second_throw_on = 0;
    EXPECT_EQ(thrown, c.message);
    for (HWND member : members) {
        EXPECT_FALSE(IsWindow(member));
        EXPECT_EQ(g_script.Count(member, WM_NCDESTROY), 1);
    }
    EXPECT_EQ(hooks::Live().windows, baseline_windows_);
    EXPECT_TRUE(LockIsFree(parent));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ThrowDuringDestruction,
    ::testing::Values(
        DestructionCase{"ParentDestroy", Member::kParent, WM_DESTROY, Member::kParent, 0},
        DestructionCase{"ParentNcDestroy", Member::kParent, WM_NCDESTROY, Member::kParent, 0},
        DestructionCase{"ChildDestroy", Member::kChild, WM_DESTROY, Member::kParent, 0},
        DestructionCase{"ChildNcDestroy", Member::kChild, WM_NCDESTROY, Member::kParent, 0},
        DestructionCase{"OwnedDestroy", Member::kOwned, WM_DESTROY, Member::kParent, 0},
        DestructionCase{"ParentHidden", Member::kParent, WM_WINDOWPOSCHANGED, Member::kParent, 0},
        DestructionCase{"ParentThenChild", Member::kParent, WM_DESTROY, Member::kChild,
                        WM_NCDESTROY}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Another thread's sends.

// A window on a thread of its own, pumping its messages until a kStop
// thread message; its procedure throws on WM_USER and answers 42 to
// WM_USER + 1. Exceptions that leave the thread's GetMessageA are counted
// and the loop goes on.
class WindowThread {
public:
    static constexpr UINT kStop = WM_APP + 9;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_USER)
            throw Boom{message};
        if (message == WM_USER + 1)
            return 42;
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }

    explicit WindowThread(const char* class_name) {
        std::promise<HWND> made;
        auto window = made.get_future();
        thread_ = std::thread([this, class_name, &made] {
            HWND hwnd = CreateWindowExA(0, class_name, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
            id_ = GetCurrentThreadId();
            made.set_value(hwnd);
            for (;;) {
                MSG msg;
                try {
                    if (GetMessageA(&msg, nullptr, 0, 0) <= 0 || msg.message == kStop)
                        break;
                    DispatchMessageA(&msg);
                } catch (const Boom&) {
                    ++caught_;
                }
            }
            DestroyWindow(hwnd);
        });
        hwnd_ = window.get();
    }
    ~WindowThread() {
        PostThreadMessageA(id_, kStop, 0, 0);
        thread_.join();
    }

    HWND hwnd() const { return hwnd_; }
    int caught() const { return caught_.load(); }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
    std::atomic<DWORD> id_{0};
    std::atomic<int> caught_{0};
};

TEST(CrossThreadException, TheSenderGetsZeroWithAnErrorAndTheReceiverTheException) {
    ScopedClass window_class("ExceptionThread", WindowThread::Proc);
    WindowThread other("ExceptionThread");
    ASSERT_NE(other.hwnd(), nullptr);
    auto send = std::async(std::launch::async, [&] {
        SetLastError(0);
        const LRESULT result = SendMessageA(other.hwnd(), WM_USER, 0, 0);
        return std::make_pair(result, GetLastError());
    });
    ASSERT_EQ(send.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the sender is still waiting";
    const auto [result, error] = send.get();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_REQUEST_ABORTED));
    // The receiver's loop caught the exception and goes on serving.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(other.caught(), 1);
}

// What the other thread's procedure saw when it sent back to this thread.
std::atomic<LRESULT> g_inner_result{-1};
std::atomic<DWORD> g_inner_error{0};
std::atomic<HWND> g_back_to{nullptr};

LRESULT CALLBACK SendsBackProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 1) {
        SetLastError(0);
        g_inner_result = SendMessageA(g_back_to.load(), WM_USER + 2, 0, 0);
        g_inner_error = GetLastError();
        return 7;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK ThrowsOnUserTwoProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 2)
        throw Boom{message};
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// This thread sends to another; the other's procedure sends back to a
// window here, whose procedure throws while this thread waits for its
// reply. The other thread gets 0 with the error; this thread's SendMessageA
// lets the exception through once its own reply has come.
TEST(CrossThreadException, AnExceptionServedWhileWaitingLeavesAfterTheReply) {
    ScopedClass back_class("ExceptionBack", ThrowsOnUserTwoProc);
    HWND here = back_class.Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(here, nullptr);
    g_back_to = here;
    g_inner_result = -1;
    WNDCLASSEXA sends_back = {};
    sends_back.cbSize = sizeof sends_back;
    sends_back.lpfnWndProc = SendsBackProc;
    sends_back.hInstance = GetModuleHandleA(nullptr);
    sends_back.lpszClassName = "ExceptionSendsBack";
    ASSERT_NE(RegisterClassExA(&sends_back), 0);
    {
        WindowThread other("ExceptionSendsBack");
        ASSERT_NE(other.hwnd(), nullptr);
        EXPECT_THROW(SendMessageA(other.hwnd(), WM_USER + 1, 0, 0), Boom);
        EXPECT_EQ(g_inner_result.load(), 0);
        EXPECT_EQ(g_inner_error.load(), static_cast<DWORD>(ERROR_REQUEST_ABORTED));
        EXPECT_EQ(other.caught(), 0);
    }
    UnregisterClassA("ExceptionSendsBack", GetModuleHandleA(nullptr));
}

#endif  // !defined(_WIN32)

}  // namespace
