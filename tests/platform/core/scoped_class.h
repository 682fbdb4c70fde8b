// A window class of one test, with that test's own window procedure, and
// the windows made of it: registered when made, and every window destroyed
// and the class unregistered when it goes. Natively the platform is reset
// first, so a test starts from a fresh state.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <kelpie/win32.h>
#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace hardening {

class ScopedClass {
public:
    ScopedClass(const char* name, WNDPROC procedure, int window_extra = 0) : name_(name) {
#if !defined(_WIN32)
        brindle::platform::testing::Reset();
#endif
        instance_ = GetModuleHandleA(nullptr);
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = instance_;
        window_class.cbWndExtra = window_extra;
        window_class.lpszClassName = name;
        atom_ = RegisterClassExA(&window_class);
        EXPECT_NE(atom_, 0) << GetLastError();
    }
    ~ScopedClass() {
        for (HWND hwnd : windows_)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        UnregisterClassA(name_, instance_);
    }
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

    HWND Make(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr) {
        HWND hwnd = CreateWindowExA(0, name_, "hardening", style, x, y, cx, cy, parent, nullptr,
                                    instance_, nullptr);
        if (hwnd != nullptr)
            windows_.push_back(hwnd);
        return hwnd;
    }
    const char* name() const {
        return name_;
    }
    HINSTANCE instance() const {
        return instance_;
    }

private:
    const char* name_;
    HINSTANCE instance_ = nullptr;
    ATOM atom_ = 0;
    std::vector<HWND> windows_;
};

}  // namespace hardening
