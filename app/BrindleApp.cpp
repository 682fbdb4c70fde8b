#include "app/BrindleApp.h"

#include <cstdio>

#include "app/Breakpoint.h"
#include "texture/random.h"
#include "texture/texture.h"
#include "texture/tiles.h"

namespace {

// One line on stderr for a failure the user should know about; on Windows it
// reaches a console or a redirection when there is one.
void ReportCannotRun(const char* what) {
    std::fprintf(stderr, "brindle: %s\n", what);
}

}  // namespace

int BrindleApp::Run() {
    brindle::SeedRandom(0);
    if (!OpenWindow())
        return kExitCannotRun;
    if (!CreateBitmap())
        return kExitCannotRun;

    _KpDC windowDc(hWnd);
    quit = false;
    const uint32_t tilesPerRow = TilesPerRow(kClientSize);
    uint32_t n = 0;
    while (!quit) {
        GenerateTexture();
        TilePosition tile = TileOrigin(n, tilesPerRow, kClientSize);
        bitmap.Draw(windowDc.handle, static_cast<int>(tile.x), static_cast<int>(tile.y));
        ++n;
        _KpPumpMessages(nullptr, nullptr);
    }
    // The window's context goes back to the system before the window itself
    // goes with the object.
    ReleaseDC(windowDc.handle);
    return 0;
}

// Creates, sizes, centres and shows the window. The outer size is the client
// size plus two dialog frames across and down, and a caption down; both ways
// the frame is the vertical thickness SM_CYDLGFRAME, which every system makes
// equal to the horizontal one.
bool BrindleApp::OpenWindow() {
    Create(WS_VISIBLE | WS_SYSMENU, 0, nullptr, "Brindle", nullptr, nullptr);
    if (hWnd == nullptr) {
        ReportCannotRun("the window could not be created");
        return false;
    }
    const int frame = GetSystemMetrics(SM_CYDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int client = static_cast<int>(kClientSize);
    SetSize(client + 2 * frame, client + caption + 2 * frame);
    Center();
    ShowWindow(SW_SHOW);
    return true;
}

// Creates the bitmap in the screen's format. The texture's Pixels are copied
// in unconverted, so only a 32-bit format shows their colours; on any other
// the program says so instead of showing wrong colours.
bool BrindleApp::CreateBitmap() {
    HDC screen = ::GetDC(nullptr);
    bitmap.Create(screen, static_cast<int>(kTileSize), static_cast<int>(kTileSize));
    ::ReleaseDC(nullptr, screen);
    if (bitmap.handle == nullptr) {
        ReportCannotRun("the texture bitmap could not be created");
        return false;
    }
    BITMAP info = {};
    if (GetObjectA(bitmap.handle, sizeof info, &info) == 0) {
        ReportCannotRun("the texture bitmap's format could not be read");
        return false;
    }
    if (info.bmBitsPixel * info.bmPlanes != 32) {
        std::fprintf(stderr, "brindle: the screen has %d bits per pixel; Brindle needs 32\n",
                     info.bmBitsPixel * info.bmPlanes);
        return false;
    }
    return true;
}

LRESULT BrindleApp::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Until Create has stored the handle, the creation's own messages pass.
    if (hWnd != nullptr && window != hWnd)
        BreakIfDebugged();
    if (message == WM_CLOSE) {
        quit = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void BrindleApp::GenerateTexture() {
    const brindle::Pixel* pixels = brindle::SynthesizeNextTexture();
    SetBitmapBits(bitmap.handle, static_cast<DWORD>(brindle::kTextureBytes), pixels);
}
