// Temporary: the test hooks do nothing until the core lands.
#include "platform/native/testing.h"

namespace brindle::platform::testing {
// Empty bodies that satisfy the test hook declarations: setters discard their arguments, and
// queries return an empty value or false.
void Reset() {}
void InjectFault(Call, DWORD, int) {}
void ClearFaults() {}
LiveCounts Live() {
    return {};
}
std::vector<ShownMessageBox> TakeMessageBoxes() {
    return {};
}
void SetMessageBoxResult(int) {}
// Returns false without writing to the vector or the two size outputs, so a caller has to test the
// result before it reads them.
bool ReadClientPixels(HWND, std::vector<uint32_t>*, int*, int*) {
    return false;
}
bool RequestClose(HWND) {
    return false;
}
bool KeyDown(HWND, UINT, bool, UINT) {
    return false;
}
bool KeyUp(HWND, UINT, bool) {
    return false;
}
void SetScreenSize(int, int) {}
void SetSystemMetric(int, int) {}
void UseFakeClock(bool) {}
void SetFakeMilliseconds(DWORD) {}
void SetFakePerformanceCounter(int64_t, int64_t) {}
std::vector<TimePeriodCall> TakeTimePeriodCalls() {
    return {};
}
void SetObserver(Call, std::function<void()>) {}
void ClearObservers() {}
}  // namespace brindle::platform::testing
