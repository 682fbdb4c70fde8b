// The process entry outside Windows: chooses the display, then calls the
// program's WinMain as the Windows C runtime would and returns its result.
//
// The display is BRINDLE_DISPLAY when set ("headless" or "sdl2"), else real
// windows when the build has SDL2, else headless. Test programs do not link
// this file (GoogleTest brings its own main) and so stay headless.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kelpie/win32_api.h>
#include "platform/native/display.h"

namespace {

// The arguments after the program's name, joined by single spaces: the part
// of the Windows command line that WinMain receives.
std::string CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

const char* DisplayName() {
    const char* chosen = std::getenv("BRINDLE_DISPLAY");
    if (chosen != nullptr && *chosen != '\0')
        return chosen;
#if defined(BRINDLE_HAVE_SDL2)
    return "sdl2";
#else
    return "headless";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = DisplayName();
    if (!brindle::platform::SelectDisplay(display)) {
        std::fprintf(stderr, "%s: unknown display \"%s\" (use \"headless\" or \"sdl2\")\n",
                     argc > 0 ? argv[0] : "program", display);
        return 2;
    }
    std::string command_line = CommandLineOf(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
