// idle_loop: one Kelpie window that draws once and then waits in the
// blocking message loop until it is closed. What it costs while it waits is
// what any Kelpie program costs while its user does nothing; idle_cpu.sh
// measures it.
#include <cstdint>
#include <vector>

#include <kelpie/Kelpie.h>

namespace {

constexpr int kSide = 64;

// The application and its window; Run is the base's blocking loop.
class IdleApp : public _KpApplication, public _KpCustomWindow {
public:
    int Open() {
        if (!Create(WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, nullptr, "Idle, Kelpie", nullptr,
                    nullptr))
            return 0;
        SetSize(kSide * 4, kSide * 4);
        Center();
        ShowWindow(SW_SHOW);
        HDC screen = ::GetDC(nullptr);
        const int made = tile.Create(screen, kSide, kSide);
        ::ReleaseDC(nullptr, screen);
        if (!made)
            return 0;
        std::vector<uint32_t> pixels(kSide * kSide, 0x00336699u);
        SetBitmapBits(tile.handle, static_cast<DWORD>(pixels.size() * 4), pixels.data());
        _KpDC window(hWnd);
        tile.Draw(window.handle, 0, 0);
        ReleaseDC(window.handle);
        return 1;
    }

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }

private:
    _KpBitmap tile;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (!_KpInitialize())
        return 1;
    IdleApp app;
    app.hInstance = instance;
    app.lpCmdLine = commandLine;
    app.nCmdShow = showCommand;
    if (!app.Open())
        return 1;
    return app.Run();
}
