// Shared by the conformance tests, which build both against our
// implementation (natively, headless) and against real Win32 (MinGW, run
// under Wine).
//
// Contents: Recorded and Recorder (the messages a test window received, and
// the answers it gives); RecordingProc; PlatformTest (a fixture that
// registers the test class and destroys what a test leaves); InOrder (a
// subsequence check); Pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include <kelpie/win32.h>
#if !defined(_WIN32)
#include "platform/native/testing.h"
#endif

namespace conformance {

inline constexpr const char* kClassName = "BrindleConformance";

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    DWORD thread;
};

// What the test window procedure saw. Real Win32 sends more messages than a
// test names (IME, non-client painting), so tests look for subsequences.
struct Recorder {
    std::vector<Recorded> messages;
    // Messages answered with this value instead of DefWindowProcA's.
    std::map<UINT, LRESULT> answers;
    // Runs first for every message.
    std::function<void(HWND, UINT, WPARAM, LPARAM)> on_message;

    std::vector<UINT> Sequence(HWND hwnd = nullptr) const {
        std::vector<UINT> sequence;
        for (const Recorded& r : messages)
            if (hwnd == nullptr || r.hwnd == hwnd)
                sequence.push_back(r.message);
        return sequence;
    }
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

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Recorder* recorder = CurrentRecorder();
    if (recorder == nullptr)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    recorder->messages.push_back({hwnd, message, wparam, lparam, GetCurrentThreadId()});
    if (recorder->on_message)
        recorder->on_message(hwnd, message, wparam, lparam);
    auto answer = recorder->answers.find(message);
    if (answer != recorder->answers.end())
        return answer->second;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// True when `expected` appears in `sequence` in this order, not
// necessarily next to each other.
inline bool InOrder(const std::vector<UINT>& sequence, std::initializer_list<UINT> expected) {
    auto want = expected.begin();
    for (UINT message : sequence)
        if (want != expected.end() && message == *want)
            ++want;
    return want == expected.end();
}

// Dispatches everything waiting, WM_QUIT aside.
inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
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
