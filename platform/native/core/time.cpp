// Time: the multimedia timer, the tick count and the performance counter,
// all read from the monotonic clock (or the tests' fake clock).
#include <algorithm>
#include <chrono>
#include <new>

#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// The counter ticks in 100 ns units, the frequency Windows reports today.
constexpr int64_t kCounterFrequency = 10'000'000;
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1'000'000;

int64_t MonotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DWORD Milliseconds() {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return TickCountLocked();
}

MMRESULT RecordPeriod(bool begin, UINT period, MMRESULT result) {
    RecordTimePeriodLocked(begin, period, result);
    return result;
}

}  // namespace

uint64_t MonotonicMilliseconds() {
    return static_cast<uint64_t>(MonotonicNanoseconds() / 1'000'000);
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) {
    // A larger structure gets the fields it begins with, as Wine fills it.
    if (ptc == nullptr || cbtc < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    ptc->wPeriodMin = kPeriodMin;
    ptc->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) {
    if (TakeFault(Call::kTimeBeginPeriod))
        return TIMERR_NOCANDO;
    State& state = GetState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (uPeriod < kPeriodMin || uPeriod > kPeriodMax)
            return RecordPeriod(true, uPeriod, TIMERR_NOCANDO);
        try {
            state.periods_begun.push_back(uPeriod);
        } catch (const std::bad_alloc&) {
            return RecordPeriod(true, uPeriod, TIMERR_NOCANDO);
        }
        RecordPeriod(true, uPeriod, TIMERR_NOERROR);
    }
    Notify(Call::kTimeBeginPeriod);
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) {
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Each end must match an earlier begin with the same period.
    auto begun = std::find(state.periods_begun.begin(), state.periods_begun.end(), uPeriod);
    if (begun == state.periods_begun.end())
        return RecordPeriod(false, uPeriod, TIMERR_NOCANDO);
    state.periods_begun.erase(begun);
    return RecordPeriod(false, uPeriod, TIMERR_NOERROR);
}

DWORD WINAPI timeGetTime(void) {
    return Milliseconds();
}

DWORD WINAPI GetTickCount(void) {
    return Milliseconds();
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (lpFrequency == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(GetState().mutex);
    int64_t count = 0, frequency = 0;
    lpFrequency->QuadPart =
        FakePerformanceCounterLocked(&count, &frequency) ? frequency : kCounterFrequency;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (lpPerformanceCount == nullptr) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        int64_t count = 0, frequency = 0;
        if (FakePerformanceCounterLocked(&count, &frequency)) {
            lpPerformanceCount->QuadPart = count;
            return TRUE;
        }
    }
    lpPerformanceCount->QuadPart = MonotonicNanoseconds() / (1'000'000'000 / kCounterFrequency);
    return TRUE;
}

}  // extern "C"
