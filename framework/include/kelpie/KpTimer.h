// The millisecond clock.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <cstdint>
#include <list>

#include <kelpie/win32.h>

// The time sources a timer can read.
enum _KpTimerKind : int32_t {
    _KpTimerMultimedia = 0,          // timeGetTime, at the finest period
    _KpTimerPerformanceCounter = 1,  // QueryPerformanceCounter over its frequency
    _KpTimerTickCount = 2,           // GetTickCount
};

// Reads one time source, chosen at construction, in whole milliseconds
// modulo 2^32. A multimedia timer keeps the system's timer at its finest
// period from its construction to its destruction. Never copied: a copy
// would end that period twice.
class _KpTimer {
public:
    // Throws _KpException "Timer initialization failed" for an unknown kind.
    explicit _KpTimer(_KpTimerKind kind);
    _KpTimer(const _KpTimer&) = delete;
    _KpTimer& operator=(const _KpTimer&) = delete;
    virtual ~_KpTimer();

    // The source's current reading. A performance counter whose frequency
    // is 0 (no counter on this system) reads 0.
    DWORD GetTime() const;

    const _KpTimerKind kind;
    uint64_t frequency = 0;  // counts per second; performance counter only
    // Set up at construction for later use and not read by any operation.
    uint32_t reservedWords[2] = {0, 0};
    std::list<uint32_t> reservedList;
    uint32_t reservedCount = 15;
};
