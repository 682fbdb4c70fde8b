// Start-up and the two message loops.
#include <kelpie/KpApplication.h>

#include <kelpie/KpCustomWindow.h>

namespace {

constexpr UINT kRedrawOnResize = CS_HREDRAW | CS_VREDRAW;
// ICC_WIN95_CLASSES with the date, extended combo box, rebar, IP address and
// pager classes.
constexpr DWORD kAllCommonControls = 0x1fff;

// True when an accelerator key turned the message into a command for
// `window`; then it is neither translated nor dispatched.
bool TranslatedAsAccelerator(HACCEL accelerators, HWND window, MSG* msg) {
    if (accelerators == nullptr || window == nullptr)
        return false;
    return TranslateAcceleratorA(window, accelerators, msg) != 0;
}

void Deliver(HACCEL accelerators, HWND window, MSG* msg) {
    if (TranslatedAsAccelerator(accelerators, window, msg))
        return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

}  // namespace

int _KpInitialize() {
    if (_KpRegisterClass(_KpDefaultClassName, kRedrawOnResize, nullptr, nullptr, nullptr) ==
        nullptr)
        return 0;
    return _KpInitCommonControls() != 0 ? 1 : 0;
}

int _KpInitCommonControls() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = kAllCommonControls;
    return InitCommonControlsEx(&controls) != 0 ? 1 : 0;
}

int _KpMessageLoop(HACCEL accelerators, HWND window) {
    MSG msg = {};
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        // -1: nothing was taken, so there is nothing to dispatch.
        if (got == -1)
            return -1;
        Deliver(accelerators, window, &msg);
    }
}

void _KpPumpMessages(HACCEL accelerators, HWND window) {
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // 0 is WM_QUIT, now off the queue; -1 took nothing.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
            return;
        Deliver(accelerators, window, &msg);
    }
}

int _KpApplication::Run() {
    return _KpMessageLoop(nullptr, nullptr);
}
