// hello: one window on Kelpie that draws a small bitmap, bouncing, until it
// is closed.
//
// Usage: hello [--frames N]
//   --frames N  close the window by itself after N frames (for smoke runs)
// Escape or the close button end it as well. The exit code is 0 after the
// window was closed, 1 when it could not be opened, 2 for a bad argument.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kelpie/Kelpie.h>

namespace {

constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;
constexpr int kTileSize = 64;

// Reads "--frames N" from the command line into `frames`; 0 means no limit.
bool ParseFrames(const char* commandLine, unsigned long* frames) {
    *frames = 0;
    if (commandLine == nullptr || *commandLine == '\0')
        return true;
    const char* option = "--frames ";
    if (std::strncmp(commandLine, option, std::strlen(option)) != 0)
        return false;
    const char* digits = commandLine + std::strlen(option);
    char* end = nullptr;
    *frames = std::strtoul(digits, &end, 10);
    return end != digits && *end == '\0' && *frames > 0;
}

}  // namespace

// The application and its only window.
class HelloApp : public _KpApplication, public _KpCustomWindow {
public:
    explicit HelloApp(unsigned long frameLimit) : frameLimit(frameLimit) {}

    int Run() override {
        if (!Create(WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, nullptr, "Hello, Kelpie", nullptr,
                    nullptr))
            return 1;
        SetSize(
            kClientWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME),
            kClientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));
        Center();
        ShowWindow(SW_SHOW);
        if (!CreateTile())
            return 1;

        _KpDC window(hWnd);
        unsigned long frames = 0;
        int x = 0, y = 0, dx = 3, dy = 2;
        while (!closed) {
            tile.Draw(window.handle, x, y);
            Step(&x, &dx, kClientWidth - kTileSize);
            Step(&y, &dy, kClientHeight - kTileSize);
            if (++frames == frameLimit)
                PostMessage(WM_CLOSE, 0, 0);
            _KpPumpMessages(nullptr, nullptr);
        }
        ReleaseDC(window.handle);
        std::printf("hello: %lu frames on Kelpie %s\n", frames, KELPIE_VERSION_STRING);
        return 0;
    }

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CLOSE) {
            closed = true;
            PostQuitMessage(0);
            return 0;
        }
        if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
            PostMessage(WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }

private:
    // A 64 x 64 tile in the screen's format, a colour gradient with a frame.
    bool CreateTile() {
        HDC screen = ::GetDC(nullptr);
        const int made = tile.Create(screen, kTileSize, kTileSize);
        ::ReleaseDC(nullptr, screen);
        if (!made)
            return false;
        std::vector<uint32_t> pixels(kTileSize * kTileSize);
        for (int row = 0; row < kTileSize; ++row) {
            for (int column = 0; column < kTileSize; ++column) {
                const bool edge =
                    row == 0 || column == 0 || row == kTileSize - 1 || column == kTileSize - 1;
                pixels[row * kTileSize + column] =
                    edge ? 0x00FFFFFFu
                         : (uint32_t(row * 4) << 16) | (uint32_t(column * 4) << 8) | 0x80;
            }
        }
        SetBitmapBits(tile.handle, static_cast<DWORD>(pixels.size() * 4), pixels.data());
        return true;
    }

    // Moves `position` by `step`, turning back at 0 and `limit`.
    static void Step(int* position, int* step, int limit) {
        *position += *step;
        if (*position < 0 || *position > limit) {
            *step = -*step;
            *position += 2 * *step;
        }
    }

    const unsigned long frameLimit;
    _KpBitmap tile;
    bool closed = false;
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    unsigned long frames = 0;
    if (!ParseFrames(commandLine, &frames)) {
        std::fprintf(stderr, "hello: unknown arguments \"%s\" (usage: hello [--frames N])\n",
                     commandLine);
        return 2;
    }
    if (!_KpInitialize())
        return 1;
    HelloApp app(frames);
    app.hInstance = instance;
    app.lpCmdLine = commandLine;
    app.nCmdShow = showCommand;
    return app.Run();
}
