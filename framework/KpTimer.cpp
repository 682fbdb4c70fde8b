// The millisecond clock over three Win32 time sources.
#include <kelpie/KpTimer.h>

#include <cmath>

#include <kelpie/KpErrors.h>

namespace {

UINT FinestTimerPeriod() {
    TIMECAPS caps = {};
    timeGetDevCaps(&caps, sizeof caps);
    return caps.wPeriodMin;
}

}  // namespace

_KpTimer::_KpTimer(_KpTimerKind kind) : kind(kind) {
    if (kind == _KpTimerMultimedia) {
        timeBeginPeriod(FinestTimerPeriod());
    } else if (kind == _KpTimerPerformanceCounter) {
        LARGE_INTEGER counts = {};
        QueryPerformanceFrequency(&counts);
        frequency = static_cast<uint64_t>(counts.QuadPart);
    } else if (kind != _KpTimerTickCount) {
        _KpException failure("Timer initialization failed");
        _KpThrow(failure, __FILE__, __LINE__);
    }
}

_KpTimer::~_KpTimer() {
    if (kind == _KpTimerMultimedia)
        timeEndPeriod(FinestTimerPeriod());
}

DWORD _KpTimer::GetTime() const {
    switch (kind) {
        case _KpTimerMultimedia:
            return timeGetTime();
        case _KpTimerTickCount:
            return GetTickCount();
        case _KpTimerPerformanceCounter: {
            // No counter: nothing to scale by.
            if (frequency == 0)
                return 0;
            LARGE_INTEGER counter = {};
            QueryPerformanceCounter(&counter);
            const double milliseconds =
                static_cast<double>(static_cast<uint64_t>(counter.QuadPart)) * 1000.0 /
                static_cast<double>(frequency);
            // Whole milliseconds modulo 2^32. fmod is exact, and unlike a
            // cast to a 64-bit integer it stays defined for quotients of
            // 2^64 and more.
            return static_cast<DWORD>(std::fmod(std::trunc(milliseconds), 4294967296.0));
        }
    }
    return 0;
}
