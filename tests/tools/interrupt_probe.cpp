// Ends the way a Windows console process can end during an export, for
// windows_interrupt_test.cmake: it arms the exporter's cleanup, makes a
// directory for the export and starts a temporary in DIR, then ends by HOW:
//
//   sigint, sigbreak               the signal raised (Ctrl-C, Ctrl-Break)
//   console-close, console-ctrl-c  the console handler for that event, then
//                                  _exit(3), as the system ends the process
//                                  without running destructors
//
// Usage: tools_interrupt_probe HOW DIR
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/interrupt_cleanup.h"
#include "tools/output_file.h"

namespace fs = std::filesystem;
using namespace brindle::exporter;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tools_interrupt_probe HOW DIR\n");
        return 2;
    }
    const std::string how = argv[1];
    const fs::path dir = argv[2];
    RemoveTemporariesOnInterrupt();
    const InterruptRemovesEmptyDirectories cleanup({dir / "made"});
    fs::create_directory(dir / "made");
    OutputFile file(dir / "out.raw");
    file.Write("half of it", 10);
    if (how == "sigint") {
        std::raise(SIGINT);
    } else if (how == "sigbreak") {
        std::raise(SIGBREAK);
    } else if (how == "console-close" || how == "console-ctrl-c") {
        const DWORD event = how == "console-close" ? CTRL_CLOSE_EVENT : CTRL_C_EVENT;
        if (RemoveLeftoversForConsoleEvent(event))
            return 1;  // the system would not go on to end the process
        _exit(3);
    }
    std::fprintf(stderr, "tools_interrupt_probe: unknown way to end: %s\n", argv[1]);
    return 2;
}
