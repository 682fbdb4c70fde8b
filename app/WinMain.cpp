// The process entry of Brindle: the same function is the Windows program's
// entry and, natively, the one our platform's main calls.
#include "app/BrindleApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine,
                   int nCmdShow) {
    if (!_KpInitialize())
        return -1;
    int result;
    {
        BrindleApp app;
        app.hInstance = hInstance;
        app.lpCmdLine = lpCmdLine;
        app.nCmdShow = nCmdShow;
        result = app.Run();
    }  // the bitmap is deleted and the window destroyed here
    return result;
}
