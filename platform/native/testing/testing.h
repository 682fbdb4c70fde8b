// Test hooks of our Win32 implementation, for tests that run natively on the
// headless display. Nothing here exists on Windows: tests that use it are
// compiled only outside Windows (#ifndef _WIN32).
//
// Contents: Reset (the whole state back to a fresh process); Call and fault
// injection (InjectFault, ClearFaults); Live (counts of live objects);
// ShownMessageBox and TakeMessageBoxes; SetMessageBoxResult; ReadClientPixels;
// the user's requests (RequestClose, KeyDown, KeyUp); SetScreenSize,
// SetSystemMetric and SetWindowPixelBound; the fake clock (UseFakeClock, SetFakeMilliseconds,
// SetFakePerformanceCounter, TimePeriodCall, TakeTimePeriodCalls); observers
// (SetObserver, ClearObservers).
#pragma once

#if defined(_WIN32)
#error "platform/native/testing/testing.h belongs to the native build only"
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <kelpie/win32_api.h>
#include "platform/native/core/hooks.h"

namespace brindle::platform::testing {

// Frees every window without sending it a message (its procedure may
// belong to a test that has ended), deletes every DC, bitmap and accelerator
// table, unregisters every class, drops every queue's messages and quit
// flag, clears faults, observers, captured boxes and period calls, restores
// the screen size and metrics, the real clock, the last error (0) and the
// headless display. Recording (below) is switched on.
void Reset();

// Whether message boxes and timer periods are recorded for
// TakeMessageBoxes and TakeTimePeriodCalls. Off in a program, so nothing
// grows with its run time; Reset switches it on, and a test that measures
// the program's own memory may switch it off again.
void SetRecording(bool on);

// The calls a test can make fail or observe: testing::Call (core/hooks.h).

// The next `count` calls of `call` fail as Win32 fails that call, with
// `error` as the last-error code, before doing anything. A later injection
// for the same call replaces the earlier one.
void InjectFault(Call call, DWORD error, int count = 1);
void ClearFaults();

// How many objects are alive now; leaks show as counts that do not return to
// what they were.
struct LiveCounts {
    int windows;
    int dcs;      // window, screen and memory DCs
    int bitmaps;  // not counting the stock 1x1 bitmap of new memory DCs
    int accelerator_tables;
    int classes;
    int local_allocations;  // LocalAlloc blocks (FormatMessageA's buffers)
};
LiveCounts Live();

// Every MessageBoxA call that showed a box, oldest first.
struct ShownMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// Returns the boxes shown since the last call and forgets them.
std::vector<ShownMessageBox> TakeMessageBoxes();
// The headless display answers the box's default button (IDOK for MB_OK);
// a result other than 0 makes it answer `result` instead. 0 restores.
void SetMessageBoxResult(int result);

// Copies a window's client pixels (0x00RRGGBB, top row first, no gaps).
// False for an invalid window.
bool ReadClientPixels(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);

// The user's requests, delivered as the display backend reports them: the
// next PeekMessageA or GetMessageA of the window's thread turns them into
// messages (a close request becomes WM_SYSCOMMAND with SC_CLOSE; keys become
// WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP with Alt). Thread-safe:
// a waiting GetMessageA wakes. False for an invalid window.
bool RequestClose(HWND window);
bool KeyDown(HWND window, UINT virtual_key, bool alt = false, UINT repeat = 0);
bool KeyUp(HWND window, UINT virtual_key, bool alt = false);
// The mouse as the display reports it over a shown top-level window, in its
// client pixels (outside it as well); button 0 is the left, 1 the right, 2
// the middle one. The focus, and the user's resizing of the client area.
bool MouseMove(HWND window, int x, int y);
bool MouseButton(HWND window, int button, bool down, int x, int y);
bool MouseWheel(HWND window, int delta, int x, int y);
bool FocusChange(HWND window, bool gained);
bool UserResize(HWND window, int client_width, int client_height);

// The screen size, in place of what the display reports (the headless one:
// 1280 x 1024), and any single metric forced to a value (each overrides the
// computed one until Reset).
void SetScreenSize(int width, int height);
void SetSystemMetric(int index, int value);

// The most client pixels a window holds, in place of 8192 x 8192 (until
// Reset; 0 restores it): drawing into, or showing, a larger window then
// fails with 8 as it does past the real bound. A test that makes windows of
// any size keeps its memory and time small with it.
void SetWindowPixelBound(int64_t most);

// The fake clock: while in use, timeGetTime and GetTickCount return the set
// milliseconds and the performance counter its set count and frequency.
void UseFakeClock(bool on);
void SetFakeMilliseconds(DWORD milliseconds);
void SetFakePerformanceCounter(int64_t count, int64_t frequency);

// Every timeBeginPeriod / timeEndPeriod call, with its period and result.
struct TimePeriodCall {
    bool begin;  // true: timeBeginPeriod; false: timeEndPeriod
    UINT period;
    MMRESULT result;
};
std::vector<TimePeriodCall> TakeTimePeriodCalls();

// `observer` runs after every completed call of `call` on the calling
// thread, outside the implementation's locks, so it may make any Win32 call
// (post a message, request a close, destroy a window). Null removes it.
void SetObserver(Call call, std::function<void()> observer);
void ClearObservers();

}  // namespace brindle::platform::testing
