#include "tools/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#define BRINDLE_UNLINK _unlink
#define BRINDLE_RMDIR _rmdir
#else
#include <unistd.h>
#define BRINDLE_UNLINK unlink
#define BRINDLE_RMDIR rmdir
#endif

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;

// The temporaries being written, so that an interrupt removes them too. The
// exporter writes one file at a time; a few slots leave room to spare.
std::atomic<const char*> g_temporaries[8];

}  // namespace

int TrackTemporaryForInterrupt(const char* name) {
    for (int slot = 0; slot < static_cast<int>(std::size(g_temporaries)); ++slot) {
        const char* expected = nullptr;
        if (g_temporaries[slot].compare_exchange_strong(expected, name))
            return slot;
    }
    return -1;
}

void UntrackTemporary(int slot) {
    if (slot >= 0)
        g_temporaries[slot].store(nullptr);
}

namespace {

// The directories an interrupt removes when empty: names one after another,
// each ending in a NUL, the list in an empty name. Fixed room, written only
// while disarmed, so that the handler reads it without allocating.
char g_directory_names[4096];
std::atomic<bool> g_directories_armed{false};

// What an export leaves if it ends here: the temporaries being written, and
// the directories made for it while they are empty.
void RemoveLeftovers() {
    for (std::atomic<const char*>& slot : g_temporaries) {
        if (const char* name = slot.load())
            BRINDLE_UNLINK(name);
    }
    if (g_directories_armed.load()) {
        for (const char* name = g_directory_names; *name != '\0'; name += std::strlen(name) + 1)
            BRINDLE_RMDIR(name);  // fails, harmlessly, on a directory that holds anything
    }
}

extern "C" void RemoveTemporariesAndRaise(int signal_number) {
    RemoveLeftovers();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifdef _WIN32
// Closing the console window, logging off and shutting down end a console
// process without a signal: the system calls this on a thread of its own,
// and ends the process once it returns FALSE. Ctrl-C and Ctrl-Break go on
// to the C library's handler, which raises SIGINT and SIGBREAK.
BOOL WINAPI RemoveLeftoversAtConsoleEnd(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        RemoveLeftovers();
    return FALSE;
}
#endif

}  // namespace

InterruptRemovesEmptyDirectories::InterruptRemovesEmptyDirectories(
    const std::vector<fs::path>& innermost_first) {
    g_directories_armed.store(false);
    size_t used = 0;
    for (const fs::path& directory : innermost_first) {
        std::string name;
        try {
            name = directory.string();  // on Windows, may not convert
        } catch (const std::exception&) {
            break;
        }
        if (name.empty() || name.size() + 2 > sizeof g_directory_names - used)
            break;  // room for the name, its NUL and the list's end
        std::memcpy(g_directory_names + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    g_directory_names[used] = '\0';
    g_directories_armed.store(true);
}

InterruptRemovesEmptyDirectories::~InterruptRemovesEmptyDirectories() {
    g_directories_armed.store(false);
}

void RemoveTemporariesOnInterrupt() {
    auto handle = [](int signal_number) {
#ifdef _WIN32
        if (std::signal(signal_number, RemoveTemporariesAndRaise) == SIG_IGN)
            std::signal(signal_number, SIG_IGN);
#else
        struct sigaction previous;
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            return;
        std::signal(signal_number, RemoveTemporariesAndRaise);
#endif
    };
    handle(SIGINT);
    handle(SIGTERM);
#ifdef SIGXFSZ
    // A write past the file-size limit (ulimit -f) would end the process by
    // SIGXFSZ and leave its temporary. Ignored, the write fails with EFBIG,
    // reported ("File too large") and cleaned up as any failed write is.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGHUP
    handle(SIGHUP);
#endif
#ifdef _WIN32
    handle(SIGBREAK);
    SetConsoleCtrlHandler(RemoveLeftoversAtConsoleEnd, TRUE);
#endif
}

#ifdef _WIN32
bool RemoveLeftoversForConsoleEvent(unsigned long event) {
    return RemoveLeftoversAtConsoleEnd(event) != FALSE;
}
#endif

}  // namespace brindle::exporter
