// The Brindle program: one object that is both the application and its only
// window.
#pragma once

#include <kelpie/Kelpie.h>

// Exit code when the program cannot show its window or texture on this
// system (no display, no bitmap, a screen whose bitmaps are not 32-bit).
inline constexpr int kExitCannotRun = 1;

// BrindleApp owns the window, its 128 × 128 bitmap and the quit flag. Run
// opens the window and fills its 5 × 5 tiles with one new texture per pass
// until the window is closed.
class BrindleApp : public _KpApplication, public _KpCustomWindow {
public:
    BrindleApp() = default;
    ~BrindleApp() override = default;

    // Opens the window and runs the loop; 0 once the window was closed,
    // kExitCannotRun (after a one-line message on stderr) when it could not
    // be opened.
    int Run() override;

    // Sets `quit` and posts the quit message on WM_CLOSE; everything else
    // goes to DefWindowProcA.
    LRESULT WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Synthesises the next texture of the sequence and copies it into
    // `bitmap`.
    void GenerateTexture();

    _KpBitmap bitmap;
    bool quit = false;

private:
    bool OpenWindow();
    bool CreateBitmap();
};
