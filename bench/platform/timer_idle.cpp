// timer_idle: one window with a one-second timer that repaints on every
// tick, the way a clock does. Between ticks it waits in GetMessageA; what it
// costs then is what a timer program costs while nothing else happens.
// bench/framework/idle_cpu.sh measures it beside the plain idle loop.
#include <kelpie/win32.h>

namespace {

constexpr UINT_PTR kTick = 1;
constexpr UINT kPeriodMs = 1000;

LRESULT CALLBACK TickingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    static COLORREF shade = RGB(0, 0, 0);
    switch (message) {
        case WM_TIMER:
            shade = shade == RGB(0, 0, 0) ? RGB(0x33, 0x66, 0x99) : RGB(0, 0, 0);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            HBRUSH brush = CreateSolidBrush(shade);
            FillRect(dc, &paint.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = TickingProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = "TimerIdle";
    if (RegisterClassExA(&window_class) == 0)
        return 1;
    HWND hwnd = CreateWindowExA(0, "TimerIdle", "Idle, timer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 256, 256, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr || SetTimer(hwnd, kTick, kPeriodMs, nullptr) == 0)
        return 1;
    ShowWindow(hwnd, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
