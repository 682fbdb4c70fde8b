// browse: the texture sequence, 25 textures at a time, each with its index.
//
// Usage: browse [--first N]
//   --first N  start with texture N in the top-left corner (default 0)
// The window shows a 5 x 5 grid of textures, N to N + 24 row by row; its
// title names the texture under the mouse ("Brindle texture 12,345"), the
// index brindle-export takes with --first. Keys: Left and Right go back and
// on by one texture, Up and Down by a row, Page Up and Page Down by the
// grid, Home to texture 0. A click with Control held saves the texture under
// the mouse as brindle-texture-<index>.png in the current folder. Escape or
// the close button end it (exit code 0; 1 when the window could not be
// opened, 2 for a bad argument).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <kelpie/Kelpie.h>
#include <texture/texture.h>

#include "../common/canvas.h"
#include "tools/output_file.h"
#include "tools/png_encoding.h"

namespace {

constexpr int kTilesPerRow = 5;
constexpr int kTileCount = kTilesPerRow * kTilesPerRow;
constexpr int kClientSize = kTilesPerRow * brindle::kTextureSize;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The grid's first index stays where its last texture has an index too.
constexpr uint64_t kLastFirst = UINT64_MAX - (kTileCount - 1);

// 12345 as "12,345".
std::string WithThousands(uint64_t value) {
    std::string digits = std::to_string(value), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// `first` moved by `step`, kept within 0 .. kLastFirst.
uint64_t Moved(uint64_t first, int64_t step) {
    if (step < 0)
        return first < uint64_t(-step) ? 0 : first - uint64_t(-step);
    return kLastFirst - first < uint64_t(step) ? kLastFirst : first + uint64_t(step);
}

// How far each key moves the grid; false for other keys.
bool KeyStep(WPARAM key, int64_t* step) {
    static constexpr struct {
        WPARAM key;
        int64_t step;
    } kSteps[] = {{VK_LEFT, -1},           {VK_RIGHT, 1},           {VK_UP, -kTilesPerRow},
                  {VK_DOWN, kTilesPerRow}, {VK_PRIOR, -kTileCount}, {VK_NEXT, kTileCount}};
    for (const auto& row : kSteps)
        if (row.key == key) {
            *step = row.step;
            return true;
        }
    return false;
}

bool ParseFirst(const char* commandLine, uint64_t* first) {
    *first = 0;
    if (commandLine == nullptr || *commandLine == '\0')
        return true;
    const char* option = "--first ";
    if (std::strncmp(commandLine, option, std::strlen(option)) != 0)
        return false;
    const char* digits = commandLine + std::strlen(option);
    char* end = nullptr;
    *first = std::strtoull(digits, &end, 10);
    return *digits >= '0' && *digits <= '9' && end != digits && *end == '\0' &&
           *first <= kLastFirst;
}

// Texture `index` of the sequence as an image of Pixels, rows top to bottom.
std::vector<brindle::Pixel> Texture(uint64_t index) {
    std::vector<brindle::Pixel> pixels(brindle::kTexelCount);
    brindle::SynthesizeTexture(brindle::TextureParametersAt(index), pixels.data());
    return pixels;
}

}  // namespace

class BrowseApp : public _KpApplication, public _KpCustomWindow {
public:
    explicit BrowseApp(uint64_t first) : first(first) {}

    int Run() override {
        if (!Create(kStyle, 0, nullptr, "Brindle texture", nullptr, nullptr))
            return 1;
        const OuterSize outer = WindowSizeFor(kStyle, kClientSize, kClientSize);
        SetSize(outer.cx, outer.cy);
        Center();
        if (!canvas.Resize(kClientSize, kClientSize, 0)) {
            std::fprintf(stderr, "browse: cannot make a %d x %d canvas\n", kClientSize,
                         kClientSize);
            return 1;
        }
        DrawGrid();
        ShowTitle("");
        ShowWindow(SW_SHOW);
        return _KpApplication::Run();
    }

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        int64_t step = 0;
        switch (msg) {
            case WM_MOUSEMOVE:
                Point(lParam);
                ShowTitle("");
                return 0;
            case WM_LBUTTONDOWN:
                Point(lParam);
                if (wParam & MK_CONTROL)
                    Save(first + pointed);
                return 0;
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE)
                    PostMessage(WM_CLOSE, 0, 0);
                else if (wParam == VK_HOME)
                    Show(0);
                else if (KeyStep(wParam, &step))
                    Show(Moved(first, step));
                return 0;
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT covers the whole client area
            case WM_PAINT:
                canvas.PaintWindow(window);
                return 0;
            case WM_CLOSE:
                PostQuitMessage(0);
                return 0;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    }

private:
    // The tile under a mouse message's point (signed client coordinates).
    void Point(LPARAM lParam) {
        const int x = std::clamp(int(short(LOWORD(lParam))), 0, kClientSize - 1);
        const int y = std::clamp(int(short(HIWORD(lParam))), 0, kClientSize - 1);
        pointed = (y / brindle::kTextureSize) * kTilesPerRow + x / brindle::kTextureSize;
    }

    void Show(uint64_t newFirst) {
        if (newFirst == first)
            return;
        first = newFirst;
        DrawGrid();
        InvalidateRect(hWnd, nullptr, FALSE);
        ShowTitle("");
    }

    void DrawGrid() {
        for (int tile = 0; tile < kTileCount; ++tile) {
            const std::vector<brindle::Pixel> texture = Texture(first + uint64_t(tile));
            const int x0 = (tile % kTilesPerRow) * brindle::kTextureSize;
            const int y0 = (tile / kTilesPerRow) * brindle::kTextureSize;
            for (int row = 0; row < brindle::kTextureSize; ++row)
                std::copy_n(texture.data() + row * brindle::kTextureSize, brindle::kTextureSize,
                            canvas.Row(y0 + row) + x0);
        }
    }

    // The index under the mouse, and a note on the last save until the
    // mouse moves to another texture.
    void ShowTitle(const std::string& note) {
        const std::string title = "Brindle texture " + WithThousands(first + pointed) + note;
        if (note.empty() && (shown == title || shown.rfind(title + ": ", 0) == 0))
            return;
        if (SetWindowText(title.c_str()))
            shown = title;
    }

    // Writes the texture as PNG, whole or not at all, and says how it went
    // in the title (a failure on stderr too).
    void Save(uint64_t index) {
        const std::string name = "brindle-texture-" + std::to_string(index) + ".png";
        try {
            const std::vector<uint8_t> png = brindle::exporter::EncodeRgbPng(
                Texture(index).data(), brindle::kTextureSize, brindle::kTextureSize);
            brindle::exporter::OutputFile file(name);
            file.Write(png.data(), png.size());
            file.Commit();
            ShowTitle(": saved " + name);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "browse: cannot save %s: %s\n", name.c_str(), failure.what());
            ShowTitle(": cannot save " + name + ": " + failure.what());
        }
    }

    Canvas canvas;
    uint64_t first;
    int pointed = 0;  // the tile under the mouse, 0 .. 24
    std::string shown;
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    uint64_t first = 0;
    if (!ParseFirst(commandLine, &first)) {
        std::fprintf(stderr, "browse: bad arguments \"%s\" (usage: browse [--first N])\n",
                     commandLine);
        return 2;
    }
    if (!_KpInitialize())
        return 1;
    BrowseApp app(first);
    app.hInstance = instance;
    app.lpCmdLine = commandLine;
    app.nCmdShow = showCommand;
    return app.Run();
}
