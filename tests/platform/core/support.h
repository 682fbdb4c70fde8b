// Shared by the conformance tests, which build both against our
// implementation (natively, headless) and against real Win32 (MinGW, run
// under Wine).
//
// Contents: Recorded and Recorder (the messages a test window received, and
// the answers it gives); RecordingProc; Expected, its flags and
// MatchesSequence (an exact comparison of what the windows received with a
// table); PlatformTest (a fixture that registers the test class and destroys
// what a test leaves); Dispatch and Pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <kelpie/win32.h>
#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace conformance {

inline constexpr const char* kClassName = "BrindleConformance";

// Flags of a message: how it arrived (recorded and expected alike) and, in
// an expected table, how it is compared.
enum MessageFlags : unsigned {
    kSent = 0,
    kPosted = 1u << 0,   // retrieved from the queue and dispatched
    kDefProc = 1u << 1,  // sent from inside DefWindowProcA
    // Whose it is: the window under test unless one of these says otherwise.
    kParent = 1u << 2,
    kChild = 1u << 3,
    // Comparison only.
    kWParam = 1u << 4,     // wParam must be the one given
    kLParam = 1u << 5,     // lParam must be the one given
    kOptional = 1u << 6,   // may be missing, on either system
    kWin32Only = 1u << 7,  // real Win32 sends it and our implementation does not:
                           // a departure the platform README names
};

// For entries whose presence on the real system depends on when its window
// system hands over the focus (Wine under an X server with no window
// manager): optional there, required from our implementation.
#ifdef _WIN32
inline constexpr unsigned kOptionalOnWin32 = kOptional;
#else
inline constexpr unsigned kOptionalOnWin32 = 0;
#endif

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    DWORD thread;
    unsigned flags;  // kPosted, kDefProc
};

// What the test window procedure saw.
struct Recorder {
    std::vector<Recorded> messages;
    // The message Dispatch hands to DispatchMessageA, until it arrives.
    const MSG* dispatching = nullptr;
    // Messages answered with this value instead of DefWindowProcA's.
    std::map<UINT, LRESULT> answers;
    // Runs first for every message.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> on_message;

    int Count(UINT message, HWND hwnd = nullptr) const {
        int count = 0;
        for (const Recorded& r : messages)
            count += r.message == message && (hwnd == nullptr || r.hwnd == hwnd) ? 1 : 0;
        return count;
    }
    const Recorded* First(UINT message) const {
        for (const Recorded& r : messages)
            if (r.message == message)
                return &r;
        return nullptr;
    }
    void Clear() { messages.clear(); }
};

inline Recorder*& CurrentRecorder() {
    static Recorder* recorder = nullptr;
    return recorder;
}

// DefWindowProcA calls under way on this thread: what arrives meanwhile
// was sent by it.
inline int& DefProcDepth() {
    thread_local int depth = 0;
    return depth;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Recorder* recorder = CurrentRecorder();
    if (recorder == nullptr)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    unsigned flags = DefProcDepth() > 0 ? kDefProc : kSent;
    if (const MSG* posted = recorder->dispatching;
        posted != nullptr && posted->hwnd == hwnd && posted->message == message) {
        flags |= kPosted;
        recorder->dispatching = nullptr;
    }
    recorder->messages.push_back({hwnd, message, wparam, lparam, GetCurrentThreadId(), flags});
    if (recorder->on_message)
        recorder->on_message(hwnd, message, wparam, lparam);
    auto answer = recorder->answers.find(message);
    if (answer != recorder->answers.end())
        return answer->second;
    ++DefProcDepth();
    const LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
    --DefProcDepth();
    return result;
}

// One entry of an expected sequence, as in Wine's message tests.
struct Expected {
    UINT message;
    unsigned flags = kSent;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
};

// The windows a table's entries name: `window` for plain entries, `parent`
// and `child` for those flagged kParent and kChild.
struct Roles {
    HWND window = nullptr;
    HWND parent = nullptr;
    HWND child = nullptr;
};

// Whether `recorder` received exactly `expected`, in order: each entry
// matches the next received message (name, window, kPosted, kDefProc, and
// the parameters it flags) or, being kOptional (or kWin32Only, natively), is
// passed over; nothing else may arrive. On real Win32 the messages of
// features we do not have at all (input methods, icons, accessibility,
// themed frames) are left out before comparing; see IsWin32Only. A mismatch
// prints both sequences side by side.
::testing::AssertionResult MatchesSequence(const Recorder& recorder, const Roles& roles,
                                           const std::vector<Expected>& expected);

// A visible, active window's close command, posted: it is hidden,
// deactivated and destroyed.
inline const std::vector<Expected> kCloseVisible = {
    {WM_SYSCOMMAND, kPosted | kWParam, SC_CLOSE},
    {WM_CLOSE, kDefProc},
    {WM_WINDOWPOSCHANGING, kDefProc},
    {WM_WINDOWPOSCHANGED, kDefProc},
    {WM_NCACTIVATE, kDefProc | kWParam, FALSE},
    {WM_ACTIVATE, kDefProc | kWParam, WA_INACTIVE},
    {WM_ACTIVATEAPP, kDefProc | kWParam, FALSE},
    {WM_KILLFOCUS, kDefProc},
    {WM_DESTROY, kDefProc},
    {WM_NCDESTROY, kDefProc},
};

// The name of a message, for the side-by-side listing.
std::string MessageName(UINT message);

// Messages of features outside our Win32 subset, which real Win32 sends
// among the ones a test names.
bool IsWin32Only(UINT message);

// Dispatches one retrieved message; the recording window marks it kPosted.
inline LRESULT Dispatch(const MSG& msg) {
    if (Recorder* recorder = CurrentRecorder())
        recorder->dispatching = &msg;
    const LRESULT result = DispatchMessageA(&msg);
    if (Recorder* recorder = CurrentRecorder())
        recorder->dispatching = nullptr;
    return result;
}

// Dispatches everything waiting, WM_QUIT aside.
inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        TranslateMessage(&msg);
        Dispatch(msg);
    }
}

// Pumps until `hwnd` has the keyboard focus, for at most two seconds. A
// shown window gets it at once natively; under Wine the focus arrives
// from the X server a little later, and a sequence that ends with the
// window losing it must not start before.
inline bool WaitForFocus(HWND hwnd) {
    for (int i = 0; i < 200 && GetFocus() != hwnd; ++i) {
        Pump();
        Sleep(10);
    }
    return GetFocus() == hwnd;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(_WIN32)
        brindle::platform::testing::Reset();
#endif
        Pump();
        instance_ = GetModuleHandleA(nullptr);
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = RecordingProc;
        window_class.hInstance = instance_;
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = kClassName;
        window_class.cbWndExtra = 16;
        ASSERT_NE(RegisterClassExA(&window_class), 0) << GetLastError();
        CurrentRecorder() = &recorder_;
    }

    void TearDown() override {
        for (HWND hwnd : windows_)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        Pump();
        CurrentRecorder() = nullptr;
        UnregisterClassA(kClassName, instance_);
        // Drops a quit a test left behind.
        MSG msg;
        PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    HWND MakeWindow(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, DWORD ex_style = 0,
                    int width = 300, int height = 200, void* param = nullptr) {
        HWND hwnd = CreateWindowExA(ex_style, kClassName, "Conformance", style, 10, 20, width,
                                    height, parent, nullptr, instance_, param);
        if (hwnd != nullptr)
            windows_.push_back(hwnd);
        return hwnd;
    }

    HINSTANCE instance_ = nullptr;
    Recorder recorder_;
    std::vector<HWND> windows_;
};

}  // namespace conformance
