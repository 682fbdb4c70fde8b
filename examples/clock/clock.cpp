// clock: a seconds hand on a round face, moved on by a window timer.
//
// Usage: clock [--second S] [--ticks N] [--interval MS]
//   --second S     start the hand at second S (0 to 59) and move it on one
//                  second a tick, instead of following the system's clock
//   --ticks N      stop the timer after N ticks; the picture then stays
//   --interval MS  the timer's period, 10 to 60000 ms (default 1000)
// The face fills the window, whatever size it is given. Escape or the close
// button end it (exit code 0; 1 when the window could not be opened, 2 for a
// bad argument). Between two ticks the program waits in GetMessageA.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <kelpie/Kelpie.h>

#include "../common/canvas.h"

namespace {

constexpr int kClientSize = 240;
constexpr int kMinimumClientSize = 64;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;  // resizable
constexpr UINT_PTR kTimerId = 1;
constexpr uint32_t kBackground = 0x00E8E4DC;
constexpr uint32_t kFace = 0x00FFFFFF;
constexpr uint32_t kMarks = 0x00404040;
constexpr uint32_t kHand = 0x00C02020;

// sin(6k degrees) for k = 0 .. 15, in units of 1/16384: the face's geometry
// in integers, so it is the same to the pixel wherever it is drawn.
constexpr int kSine[16] = {0,     1713,  3406,  5063,  6664,  8192,  9630,  10963,
                           12176, 13255, 14189, 14968, 15582, 16026, 16294, 16384};

// sin and cos of second `s` of the dial, clockwise from the top, in 1/16384.
int DialSine(int s) {
    s %= 60;
    if (s <= 15)
        return kSine[s];
    if (s <= 30)
        return kSine[30 - s];
    return -DialSine(s - 30);
}
int DialCosine(int s) {
    return DialSine(s + 15);
}

// `length` along second `s` from the centre, rounded, as (dx, dy) on the screen.
POINT Along(int s, int length) {
    const auto scale = [length](int unit) {
        return static_cast<int>((int64_t(length) * unit + 8192) >> 14);
    };
    return {scale(DialSine(s)), -scale(DialCosine(s))};
}

struct Options {
    long second = -1;  // -1: follow the system's clock
    long ticks = 0;    // 0: no limit
    long interval = 1000;
};

// Reads "--name value" pairs; false for anything else.
bool ParseOptions(const char* commandLine, Options* options) {
    struct Row {
        const char* name;
        long low, high;
        long Options::*field;
    };
    const Row rows[] = {{"--second", 0, 59, &Options::second},
                        {"--ticks", 1, 1000000, &Options::ticks},
                        {"--interval", 10, 60000, &Options::interval}};
    const char* at = commandLine != nullptr ? commandLine : "";
    while (*at == ' ')
        ++at;
    while (*at != '\0') {
        const Row* row = nullptr;
        for (const Row& candidate : rows)
            if (std::strncmp(at, candidate.name, std::strlen(candidate.name)) == 0 &&
                at[std::strlen(candidate.name)] == ' ')
                row = &candidate;
        if (row == nullptr)
            return false;
        char* end = nullptr;
        const long value = std::strtol(at + std::strlen(row->name) + 1, &end, 10);
        if (end == at + std::strlen(row->name) + 1 || (*end != ' ' && *end != '\0') ||
            value < row->low || value > row->high)
            return false;
        options->*row->field = value;
        for (at = end; *at == ' ';)
            ++at;
    }
    return true;
}

int SystemSecond() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local != nullptr ? local->tm_sec % 60 : 0;
}

}  // namespace

class ClockApp : public _KpApplication, public _KpCustomWindow {
public:
    explicit ClockApp(const Options& options) : options(options) {
        second = options.second >= 0 ? int(options.second) : SystemSecond();
    }

    int Run() override {
        if (!Create(kStyle, 0, nullptr, "Clock", nullptr, nullptr))
            return 1;
        const OuterSize outer = WindowSizeFor(kStyle, kClientSize, kClientSize);
        SetSize(outer.cx, outer.cy);
        Center();
        ShowWindow(SW_SHOW);
        if (canvas.Width() == 0 || SetTimer(hWnd, kTimerId, UINT(options.interval), nullptr) == 0) {
            std::fprintf(stderr, "clock: cannot make the canvas or the timer\n");
            return 1;
        }
        return _KpApplication::Run();
    }

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_TIMER:
                if (wParam == kTimerId)
                    Tick(window);
                return 0;
            case WM_SIZE:
                if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0 &&
                    canvas.Resize(LOWORD(lParam), HIWORD(lParam), kBackground))
                    Redraw(window);
                return 0;
            case WM_GETMINMAXINFO: {
                const OuterSize least =
                    WindowSizeFor(kStyle, kMinimumClientSize, kMinimumClientSize);
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
                return 0;
            }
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
                KillTimer(window, kTimerId);
                PostQuitMessage(0);
                return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }

private:
    void Tick(HWND window) {
        const int next = options.second >= 0 ? (second + 1) % 60 : SystemSecond();
        if (options.ticks > 0 && ++ticks >= options.ticks)
            KillTimer(window, kTimerId);
        if (next == second)
            return;
        second = next;
        Redraw(window);
    }

    // The face, its twelve marks and the hand, scaled to the canvas.
    void Redraw(HWND window) {
        const int width = canvas.Width(), height = canvas.Height();
        const int cx = width / 2, cy = height / 2;
        const int radius = std::max(std::min(width, height) / 2 - 8, 8);
        const int rim = std::max(radius / 40, 2);
        canvas.Fill(kBackground);
        for (int y = std::max(cy - radius, 0); y <= std::min(cy + radius, height - 1); ++y) {
            uint32_t* row = canvas.Row(y);
            for (int x = std::max(cx - radius, 0); x <= std::min(cx + radius, width - 1); ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= radius * radius)
                    row[x] = d2 >= (radius - rim) * (radius - rim) ? kMarks : kFace;
            }
        }
        for (int mark = 0; mark < 60; mark += 5) {
            const POINT from = Along(mark, radius * 4 / 5), to = Along(mark, radius * 11 / 12);
            canvas.Line(cx + from.x, cy + from.y, cx + to.x, cy + to.y, rim / 2, kMarks);
        }
        const POINT tip = Along(second, radius * 17 / 20);
        canvas.Line(cx, cy, cx + tip.x, cy + tip.y, std::max(radius / 80, 1), kHand);
        canvas.Dot(cx, cy, std::max(radius / 30, 2), kHand);
        InvalidateRect(window, nullptr, FALSE);
    }

    const Options options;
    Canvas canvas;
    int second = 0;
    long ticks = 0;
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    Options options;
    if (!ParseOptions(commandLine, &options)) {
        std::fprintf(stderr,
                     "clock: bad arguments \"%s\" (usage: clock [--second S] [--ticks N] "
                     "[--interval MS])\n",
                     commandLine);
        return 2;
    }
    if (!_KpInitialize())
        return 1;
    ClockApp app(options);
    app.hInstance = instance;
    app.lpCmdLine = commandLine;
    app.nCmdShow = showCommand;
    return app.Run();
}
