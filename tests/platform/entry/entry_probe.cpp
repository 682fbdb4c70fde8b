// A program for the entry tests: WinMain checks what our `main` handed it.
// "exit N" as the command line makes it return N; "wait" waits for messages
// with no window; "window" shows a window and returns 0 once it is closed;
// "stubborn" shows one that refuses to close. Otherwise it returns 0 when
// the command line equals $BRINDLE_EXPECT and the other arguments are as
// Windows gives them, and 1 when anything differs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kelpie/win32.h>

namespace {

bool stubborn = false;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE && stubborn)
        return 0;
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Runs the thread's messages until WM_QUIT; its code, or 1 when GetMessageA fails.
int Loop() {
    MSG msg;
    BOOL got = 0;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0)
        DispatchMessageA(&msg);
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

int ShowAndLoop(HINSTANCE instance) {
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = ProbeProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = "EntryProbe";
    if (RegisterClassExA(&window_class) == 0)
        return 1;
    if (CreateWindowExA(0, "EntryProbe", "Probe", WS_SYSMENU | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                        nullptr, instance, nullptr) == nullptr)
        return 1;
    std::printf("shown\n");
    std::fflush(stdout);
    return Loop();
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    if (std::strncmp(lpCmdLine, "exit ", 5) == 0)
        return std::atoi(lpCmdLine + 5);
    if (std::strcmp(lpCmdLine, "wait") == 0)
        return Loop();
    stubborn = std::strcmp(lpCmdLine, "stubborn") == 0;
    if (stubborn || std::strcmp(lpCmdLine, "window") == 0)
        return ShowAndLoop(hInstance);
    const char* expected = std::getenv("BRINDLE_EXPECT");
    const bool ok = hInstance == GetModuleHandleA(nullptr) && hPrevInstance == nullptr &&
                    nShowCmd == SW_SHOWDEFAULT && expected != nullptr &&
                    std::strcmp(lpCmdLine, expected) == 0;
    if (!ok)
        std::fprintf(stderr, "WinMain got \"%s\", show %d\n", lpCmdLine, nShowCmd);
    return ok ? 0 : 1;
}
