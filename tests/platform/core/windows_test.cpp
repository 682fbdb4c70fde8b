// Classes and windows: registration, creation and destruction with their
// messages, checked handles, window values, geometry, texts, parents,
// capture, showing and activation.
#include <cstring>
#include <string>
#include <thread>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

using WindowTest = PlatformTest;

// DestroyWindow on a handle that names no window: Windows documents
// ERROR_INVALID_WINDOW_HANDLE; Wine checks the window's thread first and
// answers ERROR_ACCESS_DENIED. Our implementation follows the documentation.
void ExpectInvalidWindowForDestroy() {
#if defined(_WIN32)
    EXPECT_TRUE(GetLastError() == ERROR_INVALID_WINDOW_HANDLE ||
                GetLastError() == ERROR_ACCESS_DENIED)
        << GetLastError();
#else
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
#endif
}

// Activation of a top-level window; DefWindowProcA(WM_ACTIVATE) gives it
// the focus.
const std::vector<Expected> kActivate = {
    {WM_ACTIVATEAPP, kWParam, TRUE},
    {WM_NCACTIVATE, kWParam, TRUE},
    {WM_ACTIVATE, kWParam, WA_ACTIVE},
    {WM_SETFOCUS, kDefProc},
};

std::vector<Expected> Joined(std::initializer_list<std::vector<Expected>> parts) {
    std::vector<Expected> joined;
    for (const std::vector<Expected>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST_F(WindowTest, RegisteringAnExistingClassFails) {
    WNDCLASSEXA again = {};
    again.cbSize = sizeof again;
    again.lpfnWndProc = RecordingProc;
    again.hInstance = instance_;
    again.lpszClassName = kClassName;
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // Class names do not depend on case.
    again.lpszClassName = "brindleconformance";
    EXPECT_EQ(RegisterClassExA(&again), 0);
}

TEST_F(WindowTest, RegisteringWithAWrongStructureSizeFails) {
    WNDCLASSEXA wrong = {};
    wrong.cbSize = sizeof wrong - 4;
    wrong.lpfnWndProc = RecordingProc;
    wrong.hInstance = instance_;
    wrong.lpszClassName = "BrindleWrongSize";
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&wrong), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(WindowTest, UnregisteringAClassWithWindowsFailsUntilTheyAreGone) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(kClassName, instance_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA(kClassName, instance_));
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(kClassName, instance_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowTest, CreatingAWindowOfAnUnknownClassFails) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchBrindleClass", "x", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                              nullptr, instance_, nullptr),
              nullptr);
    // Windows documents ERROR_CANNOT_FIND_WND_CLASS; Wine answers
    // ERROR_CLASS_DOES_NOT_EXIST. Our implementation follows the documentation.
#if defined(_WIN32)
    EXPECT_TRUE(GetLastError() == ERROR_CANNOT_FIND_WND_CLASS ||
                GetLastError() == ERROR_CLASS_DOES_NOT_EXIST)
        << GetLastError();
#else
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
#endif
}

TEST_F(WindowTest, ACreateChildWithoutParentFails) {
    SetLastError(0);
    EXPECT_EQ(MakeWindow(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

// A hidden overlapped window's creation: its client size and place wait
// for its first show.
const std::vector<Expected> kCreateHidden = {
    {WM_GETMINMAXINFO},
    {WM_NCCREATE},
    {WM_NCCALCSIZE, kWParam, FALSE},
    {WM_CREATE},
};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderBeforeItReturns) {
    int param = 0;
    std::vector<void*> params_seen;
    recorder_.on_message = [&](HWND, UINT message, WPARAM, LPARAM lparam) {
        if (message == WM_NCCREATE || message == WM_CREATE)
            params_seen.push_back(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    };
    HWND hwnd = MakeWindow(WS_OVERLAPPED, nullptr, 0, 300, 200, &param);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, kCreateHidden));
    ASSERT_EQ(params_seen.size(), 2u);
    EXPECT_EQ(params_seen[0], &param);
    EXPECT_EQ(params_seen[1], &param);
}

struct RefusedCreation {
    const char* name;
    UINT message;
    LRESULT answer;
    std::vector<Expected> sequence;
};

class RefusedCreationTest : public PlatformTest,
                            public ::testing::WithParamInterface<RefusedCreation> {};

TEST_P(RefusedCreationTest, DestroysTheHalfMadeWindow) {
    recorder_.answers[GetParam().message] = GetParam().answer;
    EXPECT_EQ(MakeWindow(), nullptr);
    const Recorded* first = recorder_.First(GetParam().message);
    ASSERT_NE(first, nullptr);
    const HWND half_made = first->hwnd;
    EXPECT_TRUE(MatchesSequence(recorder_, {half_made}, GetParam().sequence));
    EXPECT_FALSE(IsWindow(half_made));
}

// Windows sends a window refused in WM_CREATE its WM_DESTROY too; Wine sends
// only WM_NCDESTROY. Our implementation follows Windows. A window refused in
// WM_NCCREATE never existed for its procedure: it gets only WM_NCDESTROY.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedCreationTest,
    ::testing::Values(RefusedCreation{"CreateMinusOne",
                                      WM_CREATE,
                                      -1,
                                      {{WM_GETMINMAXINFO},
                                       {WM_NCCREATE},
                                       {WM_NCCALCSIZE},
                                       {WM_CREATE},
                                       {WM_DESTROY, kOptional},
                                       {WM_NCDESTROY}}},
                      RefusedCreation{"NcCreateFalse",
                                      WM_NCCREATE,
                                      FALSE,
                                      {{WM_GETMINMAXINFO}, {WM_NCCREATE}, {WM_NCDESTROY}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AVisibleWindowIsShownDuringCreation) {
    HWND hwnd = MakeWindow(WS_VISIBLE | WS_SYSMENU);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_GETMINMAXINFO},
                                 {WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SHOWWINDOW, kWParam, TRUE},
                                 {WM_WINDOWPOSCHANGING},
                                 {WM_ACTIVATEAPP, kWParam, TRUE},
                                 {WM_NCACTIVATE, kWParam, TRUE},
                                 {WM_ACTIVATE, kWParam, WA_ACTIVE},
                                 {WM_SETFOCUS, kDefProc},
                                 {WM_NCPAINT, kWin32Only},
                                 {WM_ERASEBKGND},
                                 {WM_WINDOWPOSCHANGED},
                                 {WM_SIZE, kWParam, SIZE_RESTORED},
                                 {WM_MOVE}}));
    EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(WindowTest, DestroyWindowSendsDestroyThenNcDestroyAndInvalidatesTheHandle) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_DESTROY}, {WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(hwnd));
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(hwnd));
    ExpectInvalidWindowForDestroy();
}

TEST_F(WindowTest, DestroyingAParentDestroysItsChildrenInsideOut) {
    HWND parent = MakeWindow(WS_OVERLAPPED);
    HWND child = MakeWindow(WS_CHILD, parent);
    ASSERT_NE(child, nullptr);
    recorder_.Clear();
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_TRUE(MatchesSequence(
        recorder_, {parent, nullptr, child},
        {{WM_DESTROY}, {WM_DESTROY, kChild}, {WM_NCDESTROY, kChild}, {WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
}

// Wine sends WM_DESTROY again for each nested DestroyWindow (and never
// reaches WM_NCDESTROY); Windows, and our implementation, do not recurse.
// So this one runs against our implementation only.
#if !defined(_WIN32)
TEST_F(WindowTest, DestroyingAWindowBeingDestroyedDoesNotRecurse) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    recorder_.on_message = [](HWND h, UINT message, WPARAM, LPARAM) {
        if (message == WM_DESTROY || message == WM_NCDESTROY)
            DestroyWindow(h);
    };
    recorder_.Clear();
    DestroyWindow(hwnd);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_DESTROY}, {WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(hwnd));
}
#endif

// Each call on a handle that names no window fails with the Win32 result
// and ERROR_INVALID_WINDOW_HANDLE.
struct HandleCall {
    const char* name;
    std::function<bool(HWND)> fails;  // true when the call gave its failure result
    DWORD wine_error = 0;             // Wine's own code where it departs; 0 otherwise
};

class BadWindowHandleTest : public PlatformTest,
                            public ::testing::WithParamInterface<HandleCall> {};

TEST_P(BadWindowHandleTest, FailsWithInvalidWindowHandle) {
    HWND stale = MakeWindow();
    ASSERT_NE(stale, nullptr);
    DestroyWindow(stale);
    HDC screen = GetDC(nullptr);
    std::vector<HWND> bad_handles = {stale,
                                     reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7654321))};
#if !defined(_WIN32)
    // A handle of another kind. (On Windows window handles are shared by
    // every process, so a DC's value may name some other program's window.)
    bad_handles.push_back(reinterpret_cast<HWND>(screen));
#endif
    for (HWND bad : bad_handles) {
        SetLastError(0);
        EXPECT_TRUE(GetParam().fails(bad)) << bad;
#if defined(_WIN32)
        if (GetParam().wine_error != 0 && GetLastError() == GetParam().wine_error)
            continue;
#endif
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << bad;
    }
    ReleaseDC(nullptr, screen);
}

const HandleCall kHandleCalls[] = {
    // Wine checks the window's thread first (see ExpectInvalidWindowForDestroy).
    {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }, ERROR_ACCESS_DENIED},
    {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
    {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 10, 10, SWP_NOZORDER); }},
    {"GetWindowRect",
     [](HWND h) {
         RECT r;
         return !GetWindowRect(h, &r);
     }},
    {"GetClientRect",
     [](HWND h) {
         RECT r;
         return !GetClientRect(h, &r);
     }},
    {"GetWindowLongA", [](HWND h) { return GetWindowLongA(h, GWL_STYLE) == 0; }},
    {"SetWindowLongPtrA", [](HWND h) { return SetWindowLongPtrA(h, GWLP_USERDATA, 1) == 0; }},
    {"SetWindowTextA", [](HWND h) { return !SetWindowTextA(h, "x"); }},
    {"GetWindowTextA",
     [](HWND h) {
         char text[8] = "unset";
         return GetWindowTextA(h, text, sizeof text) == 0;
     }},
    {"PostMessageA", [](HWND h) { return !PostMessageA(h, WM_USER, 0, 0); }},
    {"SendMessageA", [](HWND h) { return SendMessageA(h, WM_USER, 0, 0) == 0; }},
    {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
    {"SetParent", [](HWND h) { return SetParent(h, nullptr) == nullptr; }},
};

INSTANTIATE_TEST_SUITE_P(Calls, BadWindowHandleTest, ::testing::ValuesIn(kHandleCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AFreedHandleIsNotReusedSoon) {
    HWND first = MakeWindow();
    ASSERT_NE(first, nullptr);
    DestroyWindow(first);
    for (int i = 0; i < 64; ++i) {
        HWND next = CreateWindowExA(0, kClassName, "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr,
                                    nullptr, instance_, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, first);
        DestroyWindow(next);
    }
    EXPECT_FALSE(IsWindow(first));
}

TEST_F(WindowTest, UserDataIsZeroUntilSetAndReadsBackAsStored) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), 0);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 0);
    // A successful set whose previous value was 0 leaves the last error alone.
    SetLastError(1234);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_USERDATA, 77), 0);
    EXPECT_EQ(GetLastError(), 1234u);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), 77);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_USERDATA, -5), 77);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), -5);
    // The pointer-sized accessors keep every bit of a pointer.
    int object = 0;
    const auto pointer = reinterpret_cast<LONG_PTR>(&object);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, pointer);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), pointer);
    const LONG_PTR wide =
        static_cast<LONG_PTR>(sizeof(LONG_PTR) == 8 ? 0x123456789ABCDEF0 : 0x12345678);
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, wide), pointer);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), wide);
}

TEST_F(WindowTest, ExtraWindowBytesAreReachedByPositiveIndices) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindowLongA(hwnd, 0), 0);
    EXPECT_EQ(SetWindowLongA(hwnd, 4, 99), 0);
    EXPECT_EQ(GetWindowLongA(hwnd, 4), 99);
    // The class has 16 extra bytes: index 13 would read past them.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongA(hwnd, 13), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(WindowTest, StylesReadBackWithWhatTheSystemAdds) {
    HWND hwnd = MakeWindow(WS_SYSMENU, nullptr, WS_EX_TOOLWINDOW);
    ASSERT_NE(hwnd, nullptr);
    const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    EXPECT_NE(style & WS_SYSMENU, 0u);
    // An overlapped window always has a caption.
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(style & WS_VISIBLE, 0u);
    EXPECT_NE(ex_style & WS_EX_TOOLWINDOW, 0u);
    // A popup gets no caption it did not ask for.
    HWND popup = MakeWindow(WS_POPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(popup, GWL_STYLE)) & WS_CAPTION, 0u);
}

TEST_F(WindowTest, ChangingTheStyleSendsStyleChangingAndChanged) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    const LONG old = GetWindowLongA(hwnd, GWL_STYLE);
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, old | WS_BORDER), old);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_STYLECHANGING, kWParam, static_cast<WPARAM>(GWL_STYLE)},
                                 {WM_STYLECHANGED, kWParam, static_cast<WPARAM>(GWL_STYLE)}}));
    EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_BORDER, 0);
}

// A WM_STYLECHANGING handler's style is the one stored, and the one
// WM_STYLECHANGED reports, except that a top-level window keeps
// WS_CLIPSIBLINGS (a child does not) and WS_EX_TOPMOST is not changed by
// SetWindowLongA at all.
TEST_F(WindowTest, TheStyleChangingHandlersStyleIsTheOneStored) {
    struct Case {
        const char* name;
        bool child;
        int index;
        DWORD set;
        DWORD handler_adds;
        DWORD handler_removes;
        DWORD stored;
    };
    const DWORD kClip = WS_CLIPSIBLINGS;
    const Case cases[] = {
        {"AsAsked", false, GWL_STYLE, WS_POPUP | WS_BORDER, 0, 0, WS_POPUP | WS_BORDER | kClip},
        {"HandlerAddsAFrame", false, GWL_STYLE, WS_POPUP, WS_THICKFRAME, 0,
         WS_POPUP | WS_THICKFRAME | kClip},
        {"HandlerRemovesABorder", false, GWL_STYLE, WS_POPUP | WS_BORDER, 0, WS_BORDER,
         WS_POPUP | kClip},
        {"TopLevelKeepsClipSiblings", false, GWL_STYLE, WS_POPUP, 0, kClip, WS_POPUP | kClip},
        {"ChildMayDropClipSiblings", true, GWL_STYLE, WS_CHILD, 0, 0, WS_CHILD},
        {"ChildMayTakeClipSiblings", true, GWL_STYLE, WS_CHILD | kClip, 0, 0, WS_CHILD | kClip},
        {"NoTopmostFromSetWindowLong", false, GWL_EXSTYLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0,
         WS_EX_TOOLWINDOW},
        {"NoTopmostFromTheHandler", false, GWL_EXSTYLE, WS_EX_TOOLWINDOW, WS_EX_TOPMOST, 0,
         WS_EX_TOOLWINDOW},
    };
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd =
            c.child ? MakeWindow(WS_CHILD, parent, WS_EX_NOPARENTNOTIFY) : MakeWindow(WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
        const DWORD old = static_cast<DWORD>(GetWindowLongA(hwnd, c.index));
        DWORD proposed = 0;
        DWORD reported = 0;
        recorder_.on_message = [&](HWND h, UINT message, WPARAM, LPARAM lparam) {
            auto* change = reinterpret_cast<STYLESTRUCT*>(lparam);
            if (h == hwnd && message == WM_STYLECHANGING) {
                proposed = change->styleNew;
                change->styleNew = (change->styleNew | c.handler_adds) & ~c.handler_removes;
            } else if (h == hwnd && message == WM_STYLECHANGED) {
                reported = change->styleNew;
            }
        };
        recorder_.Clear();
        EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(hwnd, c.index, static_cast<LONG>(c.set))), old);
        recorder_.on_message = nullptr;
        const WPARAM which = static_cast<WPARAM>(c.index);
        EXPECT_TRUE(MatchesSequence(
            recorder_, {hwnd},
            {{WM_STYLECHANGING, kWParam, which}, {WM_STYLECHANGED, kWParam, which}}));
        // The handler is offered the value as given; what is stored, and
        // reported, comes after it. (Wine adds WS_EX_WINDOWEDGE to a framed
        // window's extended style.)
        EXPECT_EQ(proposed, c.set);
        const DWORD mask = c.index == GWL_STYLE ? ~DWORD{0} : ~DWORD{WS_EX_WINDOWEDGE};
        const DWORD stored = static_cast<DWORD>(GetWindowLongA(hwnd, c.index));
        EXPECT_EQ(stored & mask, c.stored);
        EXPECT_EQ(reported, stored);
        DestroyWindow(hwnd);
    }
}

// WS_EX_TOPMOST follows SetWindowPos: HWND_TOPMOST sets it, HWND_NOTOPMOST
// and HWND_BOTTOM clear it, HWND_TOP leaves it, SWP_NOZORDER reads none of
// them; SetWindowLongA keeps it whatever it is given.
TEST_F(WindowTest, TopmostIsChangedBySetWindowPosOnly) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    auto topmost = [&] { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    const struct {
        HWND after;
        UINT flags;
        bool topmost;
    } steps[] = {
        {HWND_TOPMOST, keep | SWP_NOZORDER, false},
        {HWND_TOPMOST, keep, true},
        {HWND_TOP, keep, true},
        {HWND_NOTOPMOST, keep | SWP_NOZORDER, true},
        {HWND_NOTOPMOST, keep, false},
        {HWND_TOPMOST, keep, true},
        {HWND_BOTTOM, keep, false},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(SetWindowPos(hwnd, step.after, 0, 0, 0, 0, step.flags));
        EXPECT_EQ(topmost(), step.topmost) << reinterpret_cast<INT_PTR>(step.after);
    }
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, keep));
    SetWindowLongA(hwnd, GWL_EXSTYLE, 0);
    EXPECT_TRUE(topmost());
    HWND created = MakeWindow(WS_POPUP, nullptr, WS_EX_TOPMOST);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(GetWindowLongA(created, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// Every change a WM_WINDOWPOSCHANGING handler makes to the WINDOWPOS takes
// effect, its flags included; and WM_WINDOWPOSCHANGED comes only when the
// window did change (place, size, visibility, frame or z-order).
struct PositionAnswer {
    const char* name;
    bool visible_before;
    std::function<void(HWND)> call;
    std::function<void(WINDOWPOS*)> handler;
    RECT rect;  // the window's rectangle afterwards
    bool visible_after;
    bool topmost_after;
    std::vector<Expected> sequence;
};

class PositionAnswerTest : public PlatformTest,
                           public ::testing::WithParamInterface<PositionAnswer> {};

TEST_P(PositionAnswerTest, TakesEffect) {
    const PositionAnswer& c = GetParam();
    HWND hwnd = MakeWindow(WS_POPUP, nullptr, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    if (c.visible_before)
        ShowWindow(hwnd, SW_SHOWNA);
    Pump();
    recorder_.on_message = [&](HWND h, UINT message, WPARAM, LPARAM lparam) {
        if (h == hwnd && message == WM_WINDOWPOSCHANGING)
            c.handler(reinterpret_cast<WINDOWPOS*>(lparam));
    };
    recorder_.Clear();
    c.call(hwnd);
    recorder_.on_message = nullptr;
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, c.sequence));
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, c.rect.left);
    EXPECT_EQ(rect.top, c.rect.top);
    EXPECT_EQ(rect.right, c.rect.right);
    EXPECT_EQ(rect.bottom, c.rect.bottom);
    EXPECT_EQ((GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0, c.visible_after);
    EXPECT_EQ((GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.topmost_after);
}

void MoveAndSize(HWND h) {
    SetWindowPos(h, nullptr, 50, 60, 120, 130, SWP_NOZORDER | SWP_NOACTIVATE);
}
void Keep(HWND h, UINT more = 0) {
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | more);
}

const PositionAnswer kPositionAnswers[] = {
    {"AddsNoMove",
     false,
     MoveAndSize,
     [](WINDOWPOS* p) { p->flags |= SWP_NOMOVE; },
     {10, 20, 130, 150},
     false,
     false,
     {{WM_WINDOWPOSCHANGING},
      {WM_NCCALCSIZE, kWParam, TRUE},
      {WM_WINDOWPOSCHANGED},
      {WM_SIZE, kDefProc | kLParam, 0, MAKELPARAM(120, 130)}}},
    {"AddsNoSize",
     false,
     MoveAndSize,
     [](WINDOWPOS* p) { p->flags |= SWP_NOSIZE; },
     {50, 60, 150, 160},
     false,
     false,
     {{WM_WINDOWPOSCHANGING},
      {WM_WINDOWPOSCHANGED},
      {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(50, 60)}}},
    {"AddsNoMoveAndNoSize",
     false,
     MoveAndSize,
     [](WINDOWPOS* p) { p->flags |= SWP_NOMOVE | SWP_NOSIZE; },
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}}},
    {"ChangesThePlace",
     false,
     MoveAndSize,
     [](WINDOWPOS* p) {
         p->x = 7;
         p->cy = 30;
     },
     {7, 60, 127, 90},
     false,
     false,
     {{WM_WINDOWPOSCHANGING},
      {WM_NCCALCSIZE, kWParam, TRUE},
      {WM_WINDOWPOSCHANGED},
      {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(7, 60)},
      {WM_SIZE, kDefProc | kLParam, 0, MAKELPARAM(120, 30)}}},
    {"AddsNoActivate",
     false,
     [](HWND h) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER); },
     [](WINDOWPOS* p) { p->flags |= SWP_NOACTIVATE; },
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}}},
    {"AddsShowWindow",
     false,
     [](HWND h) { Keep(h); },
     [](WINDOWPOS* p) { p->flags |= SWP_SHOWWINDOW; },
     {10, 20, 110, 120},
     true,
     false,
     {{WM_WINDOWPOSCHANGING}, {WM_NCPAINT, kWin32Only}, {WM_ERASEBKGND}, {WM_WINDOWPOSCHANGED}}},
    {"AddsHideWindow",
     true,
     [](HWND h) { Keep(h); },
     [](WINDOWPOS* p) { p->flags |= SWP_HIDEWINDOW; },
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}}},
    {"RemovesHideWindow",
     true,
     [](HWND h) { Keep(h, SWP_HIDEWINDOW); },
     [](WINDOWPOS* p) { p->flags &= ~SWP_HIDEWINDOW; },
     {10, 20, 110, 120},
     true,
     false,
     {{WM_WINDOWPOSCHANGING}}},
    {"AddsFrameChanged",
     false,
     [](HWND h) { Keep(h); },
     [](WINDOWPOS* p) { p->flags |= SWP_FRAMECHANGED; },
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}, {WM_NCCALCSIZE, kWParam, TRUE}, {WM_WINDOWPOSCHANGED}}},
    {"MakesItTopmost",
     false,
     [](HWND h) {
         SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
     },
     [](WINDOWPOS* p) { p->hwndInsertAfter = HWND_TOPMOST; },
     {10, 20, 110, 120},
     false,
     true,
     {{WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}}},
    {"TopmostUnderNoZOrder",
     false,
     [](HWND h) { Keep(h); },
     [](WINDOWPOS* p) { p->hwndInsertAfter = HWND_TOPMOST; },
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}}},
    // Without a handler's help: the same place and size change nothing.
    {"TheSamePlaceAndSize",
     false,
     [](HWND h) { SetWindowPos(h, nullptr, 10, 20, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE); },
     [](WINDOWPOS*) {},
     {10, 20, 110, 120},
     false,
     false,
     {{WM_WINDOWPOSCHANGING}}},
};

INSTANTIATE_TEST_SUITE_P(Answers, PositionAnswerTest, ::testing::ValuesIn(kPositionAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// SetParent(child, NULL) puts the window on the desktop: GetParent then
// answers the desktop window (it is still WS_CHILD), and it is shown
// without activation. A window that is not WS_CHILD answers as GetParent
// documents whatever SetParent did: its owner if it is a pop-up, else null.
TEST_F(WindowTest, GetParentAnswersByTheStyleAfterSetParent) {
    HWND parent = MakeWindow(WS_POPUP);
    HWND other = MakeWindow(WS_POPUP);
    HWND child = MakeWindow(WS_CHILD, parent, WS_EX_NOPARENTNOTIFY, 50, 40);
    ASSERT_NE(child, nullptr);
    HWND desktop = GetDesktopWindow();
    recorder_.Clear();
    EXPECT_EQ(SetParent(child, nullptr), parent);
    EXPECT_TRUE(MatchesSequence(recorder_, {child},
                                {{WM_WINDOWPOSCHANGING},
                                 {WM_CHILDACTIVATE},
                                 {WM_WINDOWPOSCHANGED},
                                 {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(10, 20)}}));
    EXPECT_EQ(GetParent(child), desktop);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HWNDPARENT), 0);
    RECT rect = {};
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    const HWND active = GetActiveWindow();
    recorder_.Clear();
    ShowWindow(child, SW_SHOW);
    EXPECT_TRUE(MatchesSequence(recorder_, {child},
                                {{WM_SHOWWINDOW, kWParam, TRUE},
                                 {WM_WINDOWPOSCHANGING},
                                 {WM_NCPAINT, kWin32Only},
                                 {WM_ERASEBKGND},
                                 {WM_WINDOWPOSCHANGED}}));
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(SetParent(child, parent), desktop);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(SetParent(child, desktop), parent);
    EXPECT_EQ(GetParent(child), desktop);

    // An unowned pop-up moved under another window: no owner, so null.
    EXPECT_EQ(SetParent(other, parent), desktop);
    EXPECT_EQ(GetParent(other), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(other, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    EXPECT_EQ(SetParent(other, nullptr), parent);
    // An owned pop-up keeps its owner wherever it goes.
    HWND owned = MakeWindow(WS_POPUP, parent);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetParent(owned), parent);
    EXPECT_EQ(SetParent(owned, other), desktop);
    EXPECT_EQ(GetParent(owned), parent);
    EXPECT_EQ(SetParent(owned, nullptr), other);
    EXPECT_EQ(GetParent(owned), parent);
    EXPECT_EQ(GetWindowLongPtrA(owned, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    // An overlapped window is neither: null, under a parent or not.
    HWND overlapped = MakeWindow(WS_OVERLAPPED, parent);
    ASSERT_NE(overlapped, nullptr);
    EXPECT_EQ(GetParent(overlapped), nullptr);
    EXPECT_EQ(SetParent(overlapped, other), desktop);
    EXPECT_EQ(GetParent(overlapped), nullptr);
}

// An overlapped window made visible with CW_USEDEFAULT as its x is shown
// with y as the show command (CW_USEDEFAULT there too: SW_SHOW); a pop-up
// is always shown with SW_SHOW.
struct DefaultShow {
    const char* name;
    DWORD style;
    int y;
    bool visible;
    bool active;
};

class DefaultShowTest : public PlatformTest, public ::testing::WithParamInterface<DefaultShow> {};

TEST_P(DefaultShowTest, YIsTheShowCommand) {
    HWND hwnd = CreateWindowExA(0, kClassName, "", GetParam().style | WS_VISIBLE, CW_USEDEFAULT,
                                GetParam().y, 300, 200, nullptr, nullptr, instance_, nullptr);
    ASSERT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    EXPECT_EQ((GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0, GetParam().visible);
    EXPECT_EQ(GetActiveWindow() == hwnd, GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DefaultShowTest,
    ::testing::Values(DefaultShow{"ShowNoActivate", WS_OVERLAPPEDWINDOW, SW_SHOWNOACTIVATE, true,
                                  false},
                      DefaultShow{"ShowNa", WS_OVERLAPPEDWINDOW, SW_SHOWNA, true, false},
                      DefaultShow{"Hide", WS_OVERLAPPEDWINDOW, SW_HIDE, false, false},
                      DefaultShow{"Show", WS_OVERLAPPEDWINDOW, SW_SHOW, true, true},
                      DefaultShow{"ShowDefault", WS_OVERLAPPEDWINDOW, SW_SHOWDEFAULT, true, true},
                      DefaultShow{"UseDefault", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, true, true},
                      DefaultShow{"NoCommand", WS_OVERLAPPEDWINDOW, 55, false, false},
                      DefaultShow{"PopupIgnoresY", WS_POPUP, SW_SHOWNOACTIVATE, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ADefaultShowWithoutActivationSendsNoActivation) {
    HWND hwnd = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                SW_SHOWNOACTIVATE, 300, 200, nullptr, nullptr, instance_, nullptr);
    ASSERT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_GETMINMAXINFO},
                                 {WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SHOWWINDOW, kWParam, TRUE},
                                 {WM_WINDOWPOSCHANGING},
                                 {WM_NCPAINT, kWin32Only},
                                 {WM_ERASEBKGND},
                                 {WM_WINDOWPOSCHANGED},
                                 {WM_SIZE, kWParam, SIZE_RESTORED},
                                 {WM_MOVE}}));
}

class ClientSizeTest : public PlatformTest, public ::testing::WithParamInterface<int> {};

// A program that sizes its window from the metrics gets exactly the client
// area it asked for.
TEST_P(ClientSizeTest, ASysMenuWindowSizedFromTheMetricsHasTheClientAreaAskedFor) {
    const int side = GetParam();
    const int width = side + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height = side + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    HWND hwnd = MakeWindow(WS_SYSMENU);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER));
    RECT client = {};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, side);
    EXPECT_EQ(client.bottom, side);
    RECT outer = {};
    ASSERT_TRUE(GetWindowRect(hwnd, &outer));
    EXPECT_EQ(outer.right - outer.left, width);
    EXPECT_EQ(outer.bottom - outer.top, height);
}

INSTANTIATE_TEST_SUITE_P(Sides, ClientSizeTest, ::testing::Values(200, 640));

TEST_F(WindowTest, SetWindowPosKeepsWhatItsFlagsSayToKeep) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 40, 50, 300, 200, SWP_NOZORDER));
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 340);
    EXPECT_EQ(rect.bottom, 250);

    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER));
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);

    recorder_.Clear();
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 70, 80, 1, 1, SWP_NOSIZE | SWP_NOZORDER));
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 70);
    EXPECT_EQ(rect.top, 80);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd},
                                {{WM_WINDOWPOSCHANGING},
                                 {WM_WINDOWPOSCHANGED},
                                 {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(70, 80)}}));
}

// The window to place another after must be one of the four HWND_ values
// or a live window, unless SWP_NOZORDER says it is not read; otherwise the
// call fails with 1400, sends nothing and moves nothing.
TEST_F(WindowTest, SetWindowPosChecksTheWindowToPlaceAfter) {
    HWND hwnd = MakeWindow(WS_POPUP);
    HWND other = MakeWindow(WS_POPUP);
    HWND gone = MakeWindow(WS_POPUP);
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(DestroyWindow(gone));
    const HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    struct Case {
        const char* name;
        HWND after;
        UINT flags;
        bool done;
    };
    const Case cases[] = {
        {"unknown", bogus, 0, false},
        {"destroyed", gone, 0, false},
        {"2", reinterpret_cast<HWND>(static_cast<INT_PTR>(2)), 0, false},
        {"-3", reinterpret_cast<HWND>(static_cast<INT_PTR>(-3)), 0, false},
        {"unknown, SWP_NOZORDER", bogus, SWP_NOZORDER, true},
        {"another window", other, 0, true},
        {"itself", hwnd, 0, true},
        {"HWND_TOP", HWND_TOP, 0, true},
        {"HWND_BOTTOM", HWND_BOTTOM, 0, true},
        {"HWND_TOPMOST", HWND_TOPMOST, 0, true},
        {"HWND_NOTOPMOST", HWND_NOTOPMOST, 0, true},
    };
    int place = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 5, 5, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE));
        recorder_.Clear();
        SetLastError(0);
        place += 10;
        EXPECT_EQ(SetWindowPos(hwnd, c.after, place, place, 60, 60, c.flags | SWP_NOACTIVATE) != 0,
                  c.done)
            << c.name;
        RECT rect = {};
        GetWindowRect(hwnd, &rect);
        if (c.done) {
            EXPECT_EQ(rect.left, place) << c.name;
            continue;
        }
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << c.name;
        EXPECT_EQ(rect.left, 5) << c.name;
        EXPECT_TRUE(recorder_.messages.empty()) << c.name;
    }
}

#if !defined(_WIN32)
// A null procedure is refused and the window keeps its own (Wine takes it,
// and the window's next message calls null).
TEST_F(WindowTest, ANullProcedureIsRefused) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    const LONG_PTR procedure = GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), procedure);
    recorder_.Clear();
    SendMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_USER}}));
}
#endif

TEST_F(WindowTest, ResizingReportsTheNewClientSize) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 256, 128, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(MatchesSequence(
        recorder_, {hwnd},
        Joined({{{WM_WINDOWPOSCHANGING}, {WM_NCCALCSIZE, kWParam, TRUE}},
                kActivate,
                {{WM_WINDOWPOSCHANGED},
                 {WM_SIZE, kDefProc | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(256, 128)}}})));
}

TEST_F(WindowTest, AChildsWindowRectIsOnTheScreen) {
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    SetWindowPos(parent, nullptr, 100, 60, 400, 300, SWP_NOZORDER);
    HWND child = MakeWindow(WS_CHILD, parent);
    ASSERT_NE(child, nullptr);
    SetWindowPos(child, nullptr, 5, 7, 50, 40, SWP_NOZORDER);
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 105);
    EXPECT_EQ(rect.top, 67);
    EXPECT_EQ(rect.right, 155);
    EXPECT_EQ(rect.bottom, 107);
    EXPECT_EQ(GetParent(child), parent);
}

TEST_F(WindowTest, TheScreenMetricsAgree) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GT(GetSystemMetrics(SM_CXFULLSCREEN), 0);
    EXPECT_LE(GetSystemMetrics(SM_CXFULLSCREEN), width);
    EXPECT_GT(GetSystemMetrics(SM_CYFULLSCREEN), 0);
    // Windows documents the full-screen client height as the work area's
    // less a caption; Wine answers more than the screen's height, so only
    // our implementation is held to it here.
#if !defined(_WIN32)
    EXPECT_LE(GetSystemMetrics(SM_CYFULLSCREEN), height - GetSystemMetrics(SM_CYCAPTION));
#endif
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXDLGFRAME), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYDLGFRAME), 0);
}

TEST_F(WindowTest, TextsReadBackAndTruncateToTheBuffer) {
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    char text[32] = {};
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 11);
    EXPECT_STREQ(text, "Conformance");
    ASSERT_TRUE(SetWindowTextA(hwnd, "Brindle"));
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 7);
    EXPECT_STREQ(text, "Brindle");
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowTextA(hwnd, small, sizeof small), 3);
    EXPECT_STREQ(small, "Bri");
    EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0), 7);
}

TEST_F(WindowTest, SetParentMovesAWindowUnderAnother) {
    HWND first = MakeWindow(WS_POPUP);
    HWND second = MakeWindow(WS_POPUP);
    HWND child = MakeWindow(WS_CHILD, first);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(SetParent(child, second), first);
    EXPECT_EQ(GetParent(child), second);
    // Destroying the new parent takes the child with it.
    DestroyWindow(second);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(IsWindow(first));
}

TEST_F(WindowTest, CaptureMovesAndIsReleased) {
    HWND first = MakeWindow(WS_POPUP | WS_VISIBLE);
    HWND second = MakeWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SetCapture(first), nullptr);
    EXPECT_EQ(GetCapture(), first);
    recorder_.Clear();
    EXPECT_EQ(SetCapture(second), first);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // lParam names the window that takes the capture.
    EXPECT_TRUE(MatchesSequence(recorder_, {first, second},
                                {{WM_CAPTURECHANGED, kLParam, 0, reinterpret_cast<LPARAM>(second)},
                                 {WM_CAPTURECHANGED, kParent | kLParam, 0, 0}}));
}

// Showing and hiding, message by message. The first show of a window also
// reports its client size and place, which creation left out. Real Win32
// paints the frame and erases the background while showing; our
// implementation has neither non-client painting nor background erasing.
struct ShowCase {
    const char* name;
    DWORD style;
    std::function<void(HWND)> act;
    std::vector<Expected> sequence;
};

class ShowSequenceTest : public PlatformTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowSequenceTest, SendsExactlyTheseMessages) {
    HWND hwnd = MakeWindow(GetParam().style);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    GetParam().act(hwnd);
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, GetParam().sequence));
}

const ShowCase kShowCases[] = {
    {"FirstShowOfAPopup", WS_POPUP, [](HWND h) { ShowWindow(h, SW_SHOW); },
     Joined({{{WM_SHOWWINDOW, kWParam | kLParam, TRUE, 0}, {WM_WINDOWPOSCHANGING}},
             kActivate,
             {{WM_NCPAINT, kWin32Only}, {WM_ERASEBKGND}, {WM_WINDOWPOSCHANGED}}})},
    {"ShowWithoutActivating",
     WS_POPUP,
     [](HWND h) { ShowWindow(h, SW_SHOWNA); },
     {{WM_SHOWWINDOW, kWParam, TRUE},
      {WM_WINDOWPOSCHANGING},
      {WM_NCPAINT, kWin32Only},
      {WM_ERASEBKGND},
      {WM_WINDOWPOSCHANGED}}},
    {"ShowThenHide",
     WS_POPUP,
     [](HWND h) {
         ShowWindow(h, SW_SHOW);
         CurrentRecorder()->Clear();
         ShowWindow(h, SW_HIDE);
     },
     {{WM_SHOWWINDOW, kWParam, FALSE},
      {WM_WINDOWPOSCHANGING},
      {WM_WINDOWPOSCHANGED},
      {WM_NCACTIVATE, kWParam, FALSE},
      {WM_ACTIVATE, kWParam, WA_INACTIVE},
      {WM_ACTIVATEAPP, kWParam | kOptionalOnWin32, FALSE},
      {WM_KILLFOCUS}}},
    {"ResizeBeforeTheFirstShow",
     WS_POPUP,
     [](HWND h) {
         SetWindowPos(h, nullptr, 0, 0, 64, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         ShowWindow(h, SW_SHOWNA);
     },
     {{WM_WINDOWPOSCHANGING},
      {WM_NCCALCSIZE, kWParam, TRUE},
      {WM_WINDOWPOSCHANGED},
      {WM_SIZE, kDefProc | kLParam, 0, MAKELPARAM(64, 32)},
      {WM_SHOWWINDOW, kWParam, TRUE},
      {WM_WINDOWPOSCHANGING},
      {WM_NCPAINT, kWin32Only},
      {WM_ERASEBKGND},
      {WM_WINDOWPOSCHANGED}}},
    // An overlapped window reports its size and place when first shown,
    // even after a resize that reported them already.
    {"FirstShowOfAnOverlappedWindow",
     WS_OVERLAPPED,
     [](HWND h) {
         SetWindowPos(h, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         ShowWindow(h, SW_SHOWNA);
     },
     {{WM_WINDOWPOSCHANGING},
      {WM_GETMINMAXINFO, kDefProc},
      {WM_NCCALCSIZE, kWParam, TRUE},
      {WM_WINDOWPOSCHANGED},
      {WM_SIZE, kDefProc},
      {WM_SHOWWINDOW, kWParam, TRUE},
      {WM_WINDOWPOSCHANGING},
      {WM_NCPAINT, kWin32Only},
      {WM_ERASEBKGND},
      {WM_WINDOWPOSCHANGED},
      {WM_SIZE, kWParam, SIZE_RESTORED},
      {WM_MOVE}}},
    {"MoveWithoutActivating",
     WS_POPUP,
     [](HWND h) {
         SetWindowPos(h, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
     },
     {{WM_WINDOWPOSCHANGING},
      {WM_WINDOWPOSCHANGED},
      {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(5, 6)}}},
};

// Other calls that send messages, message by message.
const ShowCase kCallCases[] = {
    {"SetWindowText", WS_POPUP, [](HWND h) { SetWindowTextA(h, "new"); }, {{WM_SETTEXT}}},
    {"HideAHiddenWindow", WS_POPUP, [](HWND h) { ShowWindow(h, SW_HIDE); }, {}},
    {"HideAnInactiveWindow",
     WS_POPUP,
     [](HWND h) {
         ShowWindow(h, SW_SHOWNA);
         CurrentRecorder()->Clear();
         ShowWindow(h, SW_HIDE);
     },
     {{WM_SHOWWINDOW, kWParam, FALSE}, {WM_WINDOWPOSCHANGING}, {WM_WINDOWPOSCHANGED}}},
    {"ResizeAChild",
     WS_POPUP,
     [](HWND h) {
         HWND child = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kClassName, "", WS_CHILD, 0, 0, 10, 10,
                                      h, nullptr, GetModuleHandleA(nullptr), nullptr);
         CurrentRecorder()->Clear();
         SetWindowPos(child, nullptr, 3, 4, 20, 30, SWP_NOZORDER);
         // The child's messages, to the window under test's role: the table
         // names them by what arrives; the roles do not know the child.
         for (Recorded& r : CurrentRecorder()->messages)
             if (r.hwnd == child)
                 r.hwnd = h;
     },
     {{WM_WINDOWPOSCHANGING},
      {WM_NCCALCSIZE, kWParam, TRUE},
      {WM_CHILDACTIVATE},
      {WM_WINDOWPOSCHANGED},
      {WM_MOVE, kDefProc | kLParam, 0, MAKELPARAM(3, 4)},
      {WM_SIZE, kDefProc | kLParam, 0, MAKELPARAM(20, 30)}}},
    {"SetParentOfAChild",
     WS_POPUP,
     [](HWND h) {
         HWND child = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kClassName, "", WS_CHILD, 0, 0, 10, 10,
                                      h, nullptr, GetModuleHandleA(nullptr), nullptr);
         HWND other = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
         CurrentRecorder()->Clear();
         SetParent(child, other);
         for (Recorded& r : CurrentRecorder()->messages)
             if (r.hwnd == child)
                 r.hwnd = h;
         const std::vector<Recorded> kept = CurrentRecorder()->messages;
         DestroyWindow(other);
         CurrentRecorder()->messages = kept;
     },
     {{WM_WINDOWPOSCHANGING},
      {WM_CHILDACTIVATE},
      {WM_WINDOWPOSCHANGED},
      {WM_MOVE, kDefProc | kLParam, 0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Calls, ShowSequenceTest, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cases, ShowSequenceTest, ::testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A child's creation and destruction are told to its parent, unless the
// child has WS_EX_NOPARENTNOTIFY.
TEST_F(WindowTest, TheParentHearsOfItsChildsCreationAndDestruction) {
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    recorder_.Clear();
    HWND child = CreateWindowExA(0, kClassName, "child", WS_CHILD, 1, 2, 30, 40, parent,
                                 reinterpret_cast<HMENU>(7), instance_, nullptr);
    ASSERT_NE(child, nullptr);
    const WPARAM created = MAKEWPARAM(WM_CREATE, 7);
    EXPECT_TRUE(MatchesSequence(recorder_, {child, parent},
                                {{WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SIZE, kLParam, 0, MAKELPARAM(30, 40)},
                                 {WM_MOVE, kLParam, 0, MAKELPARAM(1, 2)},
                                 {WM_PARENTNOTIFY, kParent | kWParam | kLParam, created,
                                  reinterpret_cast<LPARAM>(child)}}));
    recorder_.Clear();
    ASSERT_TRUE(DestroyWindow(child));
    const WPARAM destroyed = MAKEWPARAM(WM_DESTROY, 7);
    EXPECT_TRUE(MatchesSequence(
        recorder_, {child, parent},
        {{WM_PARENTNOTIFY, kParent | kWParam | kLParam, destroyed, reinterpret_cast<LPARAM>(child)},
         {WM_DESTROY},
         {WM_NCDESTROY}}));
}

TEST_F(WindowTest, AChildWithNoParentNotifyIsNotToldOf) {
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    recorder_.Clear();
    HWND child = MakeWindow(WS_CHILD, parent, WS_EX_NOPARENTNOTIFY, 30, 40);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_TRUE(MatchesSequence(recorder_, {child, parent},
                                {{WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SIZE},
                                 {WM_MOVE},
                                 {WM_DESTROY},
                                 {WM_NCDESTROY}}));
}

// The news goes to the parent only, not further up.
TEST_F(WindowTest, OnlyTheImmediateParentHearsOfAGrandchild) {
    HWND top = MakeWindow(WS_POPUP);
    HWND middle = MakeWindow(WS_CHILD, top);
    ASSERT_NE(middle, nullptr);
    recorder_.Clear();
    HWND bottom = MakeWindow(WS_CHILD, middle, 0, 8, 8);
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(MatchesSequence(recorder_, {bottom, middle, top},
                                {{WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SIZE},
                                 {WM_MOVE},
                                 {WM_PARENTNOTIFY, kParent | kWParam | kLParam, WM_CREATE,
                                  reinterpret_cast<LPARAM>(bottom)}}));
}

// A visible child is shown once its parent has heard of it; under a hidden
// parent, showing it only sets its style.
TEST_F(WindowTest, AVisibleChildIsShownAfterItsParentHears) {
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    recorder_.Clear();
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, parent, 0, 8, 8);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(MatchesSequence(recorder_, {child, parent},
                                {{WM_NCCREATE},
                                 {WM_NCCALCSIZE},
                                 {WM_CREATE},
                                 {WM_SIZE},
                                 {WM_MOVE},
                                 {WM_PARENTNOTIFY, kParent | kWParam, WM_CREATE},
                                 {WM_SHOWWINDOW, kWParam, TRUE}}));
    EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE, 0);
}

// Activation moves from one window to another: the old one is told first,
// then loses the focus when the new one takes it.
TEST_F(WindowTest, ActivationMovesFromTheActiveWindow) {
    HWND first = MakeWindow(WS_POPUP | WS_VISIBLE);
    HWND second = MakeWindow(WS_POPUP);
    ASSERT_NE(second, nullptr);
    recorder_.Clear();
    ShowWindow(second, SW_SHOW);
    // The first window plays the parent's role in the table.
    const LPARAM other_first = reinterpret_cast<LPARAM>(first);
    EXPECT_TRUE(MatchesSequence(
        recorder_, {second, first},
        {{WM_SHOWWINDOW, kWParam, TRUE},
         {WM_WINDOWPOSCHANGING},
         {WM_NCACTIVATE, kParent | kWParam, FALSE},
         {WM_ACTIVATE, kParent | kWParam | kLParam, WA_INACTIVE, reinterpret_cast<LPARAM>(second)},
         {WM_NCACTIVATE, kWParam, TRUE},
         {WM_ACTIVATE, kWParam | kLParam, WA_ACTIVE, other_first},
         {WM_KILLFOCUS, kParent | kDefProc | kWParam, reinterpret_cast<WPARAM>(second)},
         {WM_SETFOCUS, kDefProc | kWParam, reinterpret_cast<WPARAM>(first)},
         {WM_NCPAINT, kWin32Only},
         {WM_ERASEBKGND},
         {WM_WINDOWPOSCHANGED}}));
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(WindowTest, ShowWindowReturnsTheEarlierVisibility) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
}

TEST_F(WindowTest, UpdateWindowPaintsAWindowThatNeedsIt) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_NE(hwnd, nullptr);
    recorder_.Clear();
    EXPECT_TRUE(UpdateWindow(hwnd));
    // The default procedure validated it: nothing more to paint.
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_TRUE(MatchesSequence(recorder_, {hwnd}, {{WM_PAINT}}));
}

TEST_F(WindowTest, TheModuleIconsAndCursorsAreThere) {
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA("no-such-module-brindle.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(WindowTest, InitCommonControlsExChecksItsStructure) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    controls.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&controls));
}

// CW_USEDEFAULT places only overlapped windows; a pop-up's or a child's
// place becomes (0, 0). Every top-level window clips its siblings.
TEST_F(WindowTest, DefaultPlacesAndTheStylesTheSystemAdds) {
    struct Case {
        DWORD style;
        bool child;
    };
    HWND parent = MakeWindow(WS_POPUP);
    ASSERT_NE(parent, nullptr);
    for (const Case c :
         {Case{WS_POPUP, false}, Case{WS_POPUP | WS_CAPTION, false}, Case{WS_CHILD, true}}) {
        HWND hwnd = CreateWindowExA(0, kClassName, "", c.style, CW_USEDEFAULT, 55, 40, 30,
                                    c.child ? parent : nullptr, nullptr, instance_, nullptr);
        ASSERT_NE(hwnd, nullptr) << c.style;
        windows_.push_back(hwnd);
        RECT rect = {};
        GetWindowRect(hwnd, &rect);
        RECT origin = {};
        if (c.child)
            GetWindowRect(parent, &origin);
        EXPECT_EQ(rect.left - origin.left, 0) << c.style;
        EXPECT_EQ(rect.top - origin.top, 0) << c.style;
        EXPECT_EQ(rect.right - rect.left, 40) << c.style;
        const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        EXPECT_EQ((style & WS_CLIPSIBLINGS) != 0, !c.child) << c.style;
        // Only an overlapped window gets a caption it did not ask for.
        EXPECT_EQ(style & WS_CAPTION, c.style & WS_CAPTION) << c.style;
    }
    HWND overlapped = MakeWindow(WS_OVERLAPPED);
    ASSERT_NE(overlapped, nullptr);
    const auto style = static_cast<DWORD>(GetWindowLongA(overlapped, GWL_STYLE));
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CAPTION),
              static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CAPTION));
}

// A top-level window's parent is the desktop window: SetParent returns it.
TEST_F(WindowTest, SetParentOfATopLevelWindowReturnsTheDesktop) {
    HWND first = MakeWindow(WS_POPUP);
    HWND second = MakeWindow(WS_POPUP);
    ASSERT_NE(second, nullptr);
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(IsWindow(desktop));
    EXPECT_EQ(SetParent(first, second), desktop);
    EXPECT_EQ(SetParent(first, nullptr), second);
    EXPECT_EQ(SetParent(first, desktop), desktop);
}

// When a thread ends, the windows it made are destroyed.
TEST_F(WindowTest, AThreadsWindowsDieWithIt) {
    HWND made = nullptr;
    std::thread maker([&] {
        made = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    });
    maker.join();
    ASSERT_NE(made, nullptr);
    // Wine sends them no WM_DESTROY; our implementation neither.
    for (const Recorded& r : recorder_.messages)
        EXPECT_NE(r.message, static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(made));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(made, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
}  // namespace conformance
