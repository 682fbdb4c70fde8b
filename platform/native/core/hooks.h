// Where the core lets its tests in: each hook point is one call, answered by
// the test state in testing/testing.cpp, so State models Win32 alone. A
// program arms no fault, sets no observer and records nothing, so every
// hook answers "nothing" (an atomic load, or a look under the lock the
// caller already holds). The *Locked hooks need State's mutex held.
#pragma once

#include <cstdint>

#include <kelpie/win32_api.h>

namespace brindle::platform::testing {

// The calls a test can make fail or observe.
enum class Call : uint32_t {
    kCreateWindowExA,
    kRegisterClassExA,
    kInitCommonControlsEx,
    kCreateCompatibleDC,
    kCreateCompatibleBitmap,
    kGetObjectA,
    kBitBlt,
    kSetBitmapBits,
    kSelectObject,
    kGetDC,
    kShowWindow,
    kSetWindowPos,
    kPeekMessageA,
    kGetMessageA,
    kDispatchMessageA,
    kMessageBoxA,
    kCreateAcceleratorTableA,
    kTimeBeginPeriod,
    kCount,
};

}  // namespace brindle::platform::testing

namespace brindle::platform::native {

using testing::Call;

// True: fail the call now (the last error is already set).
bool TakeFault(Call call);
// After a completed call; without the lock, as the observer may call anything.
void Notify(Call call);

// A message box about to be shown: recorded while a test records. True, with
// the test's answer, when a test answers every box.
bool AnswerMessageBoxLocked(HWND owner, const char* text, const char* caption, UINT type,
                            int* answer);
// A timeBeginPeriod or timeEndPeriod call and its result, recorded while a
// test records.
void RecordTimePeriodLocked(bool begin, UINT period, MMRESULT result);
// The fake clock, when a test runs one: true with its readings.
bool FakeMillisecondsLocked(DWORD* milliseconds);
bool FakePerformanceCounterLocked(int64_t* count, int64_t* frequency);
// A screen size or system metric a test forced: true with its value.
bool ForcedScreenSizeLocked(int* width, int* height);
bool ForcedMetricLocked(int index, int* value);
// A smaller bound on the client pixels a window holds, when a test set one:
// true with it.
bool ForcedWindowPixelBoundLocked(int64_t* most);

}  // namespace brindle::platform::native
