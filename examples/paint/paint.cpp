// paint: a white canvas to draw on with the mouse.
//
// Usage: paint
//   The left button draws (the window keeps the mouse while the button is
//   down, so a stroke may leave the window and come back); the right button
//   clears the canvas. The window can be resized: the picture stays, new
//   canvas is white. Escape or the close button end it (exit code 0; 1 when
//   the window could not be opened, 2 for an argument).
//
// The canvas is a DIB section whose pixels the strokes are written into;
// WM_PAINT copies it to the window, so it comes back whole after another
// window covered it or after a resize.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <kelpie/Kelpie.h>

#include "../common/canvas.h"

namespace {

constexpr int kClientWidth = 480;
constexpr int kClientHeight = 360;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;  // resizable
constexpr uint32_t kPaper = 0x00FFFFFF;
constexpr uint32_t kInk = 0x00203060;
constexpr int kBrushRadius = 1;  // a stroke is 3 pixels wide

// A mouse message's client coordinates, as signed 16-bit values: with the
// capture they lie left of or above the window too.
POINT MousePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The rectangle a stroke from `from` to `to` changes.
RECT StrokeBounds(POINT from, POINT to) {
    return {std::min(from.x, to.x) - kBrushRadius, std::min(from.y, to.y) - kBrushRadius,
            std::max(from.x, to.x) + kBrushRadius + 1, std::max(from.y, to.y) + kBrushRadius + 1};
}

}  // namespace

class PaintApp : public _KpApplication, public _KpCustomWindow {
public:
    int Run() override {
        if (!Create(kStyle, 0, nullptr, "Paint", nullptr, nullptr))
            return 1;
        const OuterSize outer = WindowSizeFor(kStyle, kClientWidth, kClientHeight);
        SetSize(outer.cx, outer.cy);
        Center();
        ShowWindow(SW_SHOW);
        if (canvas.Width() == 0) {
            std::fprintf(stderr, "paint: cannot make a %d x %d canvas\n", kClientWidth,
                         kClientHeight);
            return 1;
        }
        return _KpApplication::Run();
    }

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_LBUTTONDOWN:
                StartStroke(window, MousePoint(lParam));
                return 0;
            case WM_MOUSEMOVE:
                if (drawing)
                    ExtendStroke(window, MousePoint(lParam));
                return 0;
            case WM_LBUTTONUP:
                if (drawing) {
                    ExtendStroke(window, MousePoint(lParam));
                    ::ReleaseCapture();  // WM_CAPTURECHANGED ends the stroke
                }
                return 0;
            case WM_CAPTURECHANGED:
                drawing = false;  // released, or taken by another window
                return 0;
            case WM_RBUTTONDOWN:
                canvas.Fill(kPaper);
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            case WM_SETCURSOR:
                if (LOWORD(lParam) != HTCLIENT)
                    break;
                SetCursor(LoadCursorA(nullptr, IDC_CROSS));
                return TRUE;
            case WM_SIZE:
                Resize(window, LOWORD(lParam), HIWORD(lParam), wParam);
                return 0;
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT covers the whole client area
            case WM_PAINT:
                canvas.PaintWindow(window);
                return 0;
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE)
                    PostMessage(WM_CLOSE, 0, 0);
                return 0;
            case WM_CLOSE:
                PostQuitMessage(0);
                return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }

private:
    void StartStroke(HWND window, POINT at) {
        ::SetCapture(window);
        drawing = true;
        last = at;
        canvas.Dot(at.x, at.y, kBrushRadius, kInk);
        Invalidate(window, StrokeBounds(at, at));
    }

    void ExtendStroke(HWND window, POINT to) {
        canvas.Line(last.x, last.y, to.x, to.y, kBrushRadius, kInk);
        Invalidate(window, StrokeBounds(last, to));
        last = to;
    }

    static void Invalidate(HWND window, RECT area) { InvalidateRect(window, &area, FALSE); }

    // A minimised window keeps its canvas; any other new size gets one of
    // that size, the picture kept where it fits.
    void Resize(HWND window, int width, int height, WPARAM kind) {
        if (kind == SIZE_MINIMIZED || width == 0 || height == 0)
            return;
        if (!canvas.Resize(width, height, kPaper))
            std::fprintf(stderr, "paint: cannot make a %d x %d canvas\n", width, height);
        InvalidateRect(window, nullptr, FALSE);
    }

    Canvas canvas;
    bool drawing = false;
    POINT last = {0, 0};
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (commandLine != nullptr && *commandLine != '\0') {
        std::fprintf(stderr, "paint: unknown arguments \"%s\" (usage: paint)\n", commandLine);
        return 2;
    }
    if (!_KpInitialize())
        return 1;
    PaintApp app;
    app.hInstance = instance;
    app.lpCmdLine = commandLine;
    app.nCmdShow = showCommand;
    return app.Run();
}
