// The process entry of a WebAssembly build: chooses the display (the first
// of the build that shows windows, the browser's), then calls the program's
// WinMain as the Windows C runtime would and returns its result, which the
// page is told as the exit code.
//
// A page has no command line, no environment that a user sets and no
// signals; closing the program is the window's own close.
//
// The program gives the browser its thread inside the message calls, so
// by the time WinMain returns, main's first caller has long returned: the
// exit code is handed over by exit() itself rather than by main's return,
// which nobody would read.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kelpie/win32_api.h>
#include "platform/native/display/display.h"

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "program";
    std::string error;
    const brindle::platform::DisplayEntry* display =
        brindle::platform::ChooseDisplay(brindle::platform::Displays(), nullptr, &error);
    if (display == nullptr || !brindle::platform::SelectDisplay(display->name)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    char command_line[] = "";
    std::exit(WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT));
}
