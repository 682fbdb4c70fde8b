// Start-up, the application base class and the message loops.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <kelpie/win32.h>

// Registers the default class "_KpWndCls" and initialises the common
// controls: 1 when both succeed, else 0. Call once, before any window.
int _KpInitialize();

// 1 when InitCommonControlsEx succeeded, else 0.
int _KpInitCommonControls();

// Waits for and handles the thread's messages until WM_QUIT and returns its
// exit code. With both `accelerators` and `window`, accelerator keys become
// command messages to `window`. Returns -1 if GetMessageA fails.
int _KpMessageLoop(HACCEL accelerators, HWND window);

// Handles every message already waiting (and those posted meanwhile) and
// returns when the queue is empty or WM_QUIT was taken from it. Never waits.
void _KpPumpMessages(HACCEL accelerators, HWND window);

// The base of a program: the entry's arguments, stored by the entry after
// construction, and the program's main routine.
class _KpApplication {
public:
    virtual ~_KpApplication() = default;

    // The default runs the blocking loop without accelerators.
    virtual int Run();

    HINSTANCE hInstance = nullptr;
    char* lpCmdLine = nullptr;
    int nCmdShow = 0;
};
