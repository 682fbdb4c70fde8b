#include "app/Breakpoint.h"

#include <kelpie/win32.h>

#if defined(_WIN32)

void BreakIfDebugged() {
    if (IsDebuggerPresent())
        DebugBreak();
}

#else

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Linux tells whether a tracer is attached in the TracerPid line of
// /proc/self/status; elsewhere we assume none.
bool DebuggerAttached() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

}  // namespace

void BreakIfDebugged() {
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

#endif
