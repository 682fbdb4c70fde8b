// The process entry outside Windows: chooses the display, has SIGINT and
// SIGTERM close the windows, then calls the program's WinMain as the Windows
// C runtime would and returns its result.
//
// The display is the one BRINDLE_DISPLAY names, else the first of the build
// that shows windows; an unknown name, or a build with no window display,
// is a one-line error and exit code 2. Test programs do not link this file
// (GoogleTest brings its own main) and so stay on the default display, in
// memory.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include <kelpie/win32_api.h>
#include "platform/native/display/display.h"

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

// SIGINT and SIGTERM: the handler only writes the signal's number into a
// pipe; a thread of its own reads it and asks the windows to close, as the
// user's close would, so the program ends the way it ends normally. With no
// window to ask, or at a second signal, the signal takes its default course.
int signal_pipe[2] = {-1, -1};

void OnSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (write(signal_pipe[1], &byte, 1) != 1) {
        signal(number, SIG_DFL);
        raise(number);
    }
    errno = saved;
}

void EndBySignal(int number) {
    signal(number, SIG_DFL);
    raise(number);
}

void WatchSignals() {
    bool asked = false;
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(signal_pipe[0], &number, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return;
        if (asked || brindle::platform::RequestCloseOfAllWindows() == 0)
            EndBySignal(number);
        asked = true;
    }
}

// A signal ignored when the program starts (SIGINT for a shell's background
// job) stays ignored.
bool Catch(int number) {
    struct sigaction old = {};
    if (sigaction(number, nullptr, &old) != 0)
        return false;
    if (old.sa_handler == SIG_IGN)
        return true;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(number, &action, nullptr) == 0;
}

bool CloseWindowsOnSignals() {
    if (pipe2(signal_pipe, O_CLOEXEC) != 0 || fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK) != 0)
        return false;
    try {
        std::thread(WatchSignals).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return Catch(SIGINT) && Catch(SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "program";
    std::string error;
    const brindle::platform::DisplayEntry* display = brindle::platform::ChooseDisplay(
        brindle::platform::Displays(), std::getenv("BRINDLE_DISPLAY"), &error);
    if (display == nullptr || !brindle::platform::SelectDisplay(display->name)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    if (!CloseWindowsOnSignals()) {
        std::fprintf(stderr, "%s: cannot watch for SIGINT and SIGTERM\n", program);
        return 2;
    }
    std::string command_line = CommandLineOf(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
