// A program for the entry tests: WinMain checks what our `main` handed it.
// "exit N" as the command line makes it return N; otherwise it returns 0
// when the command line equals $BRINDLE_EXPECT and the other arguments are
// as Windows gives them, and 1 when anything differs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kelpie/win32.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    if (std::strncmp(lpCmdLine, "exit ", 5) == 0)
        return std::atoi(lpCmdLine + 5);
    const char* expected = std::getenv("BRINDLE_EXPECT");
    const bool ok = hInstance == GetModuleHandleA(nullptr) && hPrevInstance == nullptr &&
                    nShowCmd == SW_SHOWDEFAULT && expected != nullptr &&
                    std::strcmp(lpCmdLine, expected) == 0;
    if (!ok)
        std::fprintf(stderr, "WinMain got \"%s\", show %d\n", lpCmdLine, nShowCmd);
    return ok ? 0 : 1;
}
