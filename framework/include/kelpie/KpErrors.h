// Kelpie's two ways of dealing with failure.
//
// A failed Win32 call is shown at once in a modal box and the caller carries
// on; a constructor that cannot complete throws a _KpException.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <cstdint>
#include <string>

#include <kelpie/win32.h>

// The framework's exception: what failed, and where it was thrown. It has no
// base class on purpose, so handlers for standard exceptions pass it by.
class _KpException {
public:
    explicit _KpException(const char* message);
    _KpException(const _KpException& other);
    _KpException& operator=(const _KpException& other) = default;
    virtual ~_KpException();

    std::string message;
    std::string file;  // empty until _KpThrow stamps it
    int32_t line = 0;  // 0 until _KpThrow stamps it
};

// Stamps `exception` (the caller's own object) with `file` and `line`, then
// throws a copy of it. Call sites pass __FILE__ and __LINE__.
[[noreturn]] void _KpThrow(_KpException& exception, const char* file, int32_t line);

// The system's text for the calling thread's last-error code, as the system
// gives it (ending in a line break). When the system has no text for the
// code, or cannot deliver it, the text is "Unknown error.\n".
std::string _KpGetLastErrorText();

// Shows "Kelpie Framework Error" with the text and number of the calling
// thread's last-error code and the call site's `file` and `line`; returns
// when the box is dismissed. Call sites pass __FILE__ and __LINE__.
void _KpReportWin32Error(const char* file, int32_t line);
