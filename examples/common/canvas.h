// What the example programs share: a 32-bit DIB section they draw into
// directly and copy to their window in WM_PAINT, a thick line on it, and the
// outer size of a window for the client size it should have.
//
// The pixels are 0x00RRGGBB, rows top to bottom without gaps: a top-down
// section (negative height in its BITMAPINFOHEADER), the layout every GDI
// call takes for 32-bit bitmaps. The drawing is the examples' own integer
// arithmetic, so a picture is the same to the pixel on every system.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <kelpie/Kelpie.h>

class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }

    // A new section of width x height filled with `colour`, holding the old
    // picture in its top-left corner. False, with the old one kept, when the
    // section cannot be made.
    bool Resize(int newWidth, int newHeight, uint32_t colour) {
        BITMAPINFO newInfo = {};
        newInfo.bmiHeader.biSize = sizeof newInfo.bmiHeader;
        newInfo.bmiHeader.biWidth = std::max(newWidth, 1);
        newInfo.bmiHeader.biHeight = -std::max(newHeight, 1);  // top-down
        newInfo.bmiHeader.biPlanes = 1;
        newInfo.bmiHeader.biBitCount = 32;
        newInfo.bmiHeader.biCompression = BI_RGB;
        void* newBits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &newInfo, DIB_RGB_COLORS, &newBits, nullptr, 0);
        if (section == nullptr || newBits == nullptr)
            return false;
        const int w = newInfo.bmiHeader.biWidth, h = -newInfo.bmiHeader.biHeight;
        auto* pixels = static_cast<uint32_t*>(newBits);
        std::fill(pixels, pixels + size_t(w) * size_t(h), colour);
        for (int y = 0; y < std::min(h, height); ++y)
            std::copy_n(Row(y), std::min(w, width), pixels + size_t(y) * size_t(w));
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        bitmap = section;
        bits = pixels;
        info = newInfo;
        width = w;
        height = h;
        return true;
    }

    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t* Row(int y) { return bits + size_t(y) * size_t(width); }

    void Fill(uint32_t colour) { std::fill(bits, bits + size_t(width) * size_t(height), colour); }

    // The square of side 2 * radius + 1 around (x, y), clipped to the canvas.
    void Dot(int x, int y, int radius, uint32_t colour) {
        for (int row = std::max(y - radius, 0); row <= std::min(y + radius, height - 1); ++row)
            for (int column = std::max(x - radius, 0); column <= std::min(x + radius, width - 1);
                 ++column)
                Row(row)[column] = colour;
    }

    // A line of dots from (x0, y0) to (x1, y1), both ends included, on the
    // pixels Bresenham's rule picks. Coordinates are those of mouse messages
    // (16 bits), so a line has at most 65,536 steps.
    void Line(int x0, int y0, int x1, int y1, int radius, uint32_t colour) {
        x0 = Clamp16(x0), y0 = Clamp16(y0), x1 = Clamp16(x1), y1 = Clamp16(y1);
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Dot(x0, y0, radius, colour);
            if (x0 == x1 && y0 == y1)
                return;
            const int twice = 2 * error;
            if (twice >= dy)
                error += dy, x0 += sx;
            if (twice <= dx)
                error += dx, y0 += sy;
        }
    }

    // Copies the whole canvas to the top-left corner of `dc`.
    void Paint(HDC dc) const {
        StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits, &info, DIB_RGB_COLORS,
                      SRCCOPY);
    }

    // Answers WM_PAINT: the canvas into the area that needs it.
    void PaintWindow(HWND window) const {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc != nullptr)
            Paint(dc);
        EndPaint(window, &paint);
    }

private:
    static int Clamp16(int value) { return std::clamp(value, -32768, 32767); }

    BITMAPINFO info = {};
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
};

struct OuterSize {
    int cx, cy;
};

// The outer size of a window of `style` whose client area is width x height.
inline OuterSize WindowSizeFor(DWORD style, int width, int height) {
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    return {rect.right - rect.left, rect.bottom - rect.top};
}
