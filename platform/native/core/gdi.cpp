// Device contexts and bitmaps: the screen DC, window DCs (drawing lands in
// the window's client pixels), memory DCs, compatible bitmaps and BitBlt.
//
// Pixels are 32-bit 0x00RRGGBB, top row first. Drawing into the screen DC
// is accepted and dropped (the core keeps no screen image); reading from it
// gives black. A monochrome bitmap (compatible with a memory DC that holds
// one, such as a new memory DC's stock bitmap) keeps its pixels the same
// way, each one black or white: colour copied into it becomes white where
// it is the background colour (white) and black elsewhere, and it copies
// out as black and white (the default text and background colours).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/native/core/saturating.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// Windows' default quota of GDI objects per process.
constexpr int kGdiQuota = 10000;
// Larger bitmaps are refused rather than risk an overflowing allocation:
// a side may be as long as the whole may hold.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 27;
// The most client pixels one window keeps (8192 x 8192, 256 MB). A larger
// client area can exist, but drawing into it fails as out of memory.
constexpr int64_t kMaxWindowPixels = int64_t{1} << 26;
constexpr uint32_t kWhite = 0x00FFFFFF;

// A surface that BitBlt reads or writes. `stride` is negative for a
// bottom-up DIB section, whose first row in memory is its bottom row.
// Drawing into it stays inside `bounds` (the paint DC's clip, or all of it).
struct Surface {
    uint32_t* pixels = nullptr;  // null: the screen
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
    Window* window = nullptr;  // set for a window DC
    bool monochrome = false;
    RECT bounds = {};

    uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// The top row of a bitmap, and the step to the next row down.
uint32_t* TopRow(Bitmap& bitmap, ptrdiff_t* stride) {
    *stride = bitmap.bottom_up ? -ptrdiff_t{bitmap.width} : ptrdiff_t{bitmap.width};
    if (bitmap.pixels.empty())
        return nullptr;
    return bitmap.bottom_up
               ? bitmap.pixels.data() + static_cast<size_t>(bitmap.height - 1) * bitmap.width
               : bitmap.pixels.data();
}

// The surface behind a DC. A window's pixels are made when it is first drawn
// into (as a destination); a window never drawn into reads as black. False,
// with the error set, when they cannot be made.
bool SurfaceOfLocked(const Dc& dc, bool destination, Surface* surface) {
    State& state = GetState();
    *surface = {};
    switch (dc.type) {
        case Dc::Type::kScreen:
            surface->width = MetricLocked(SM_CXSCREEN);
            surface->height = MetricLocked(SM_CYSCREEN);
            break;
        case Dc::Type::kWindow:
            if (Window* window = PeekWindowLocked(dc.window)) {
                if (destination && !EnsurePixelsLocked(*window))
                    return false;
                *surface = {window->pixels.empty() ? nullptr : window->pixels.data(),
                            window->pixel_width, window->pixel_height, window->pixel_width, window};
            }
            break;
        case Dc::Type::kMemory:
            if (auto* bitmap = static_cast<Bitmap*>(state.handles.Find(dc.bitmap, Kind::kBitmap))) {
                ptrdiff_t stride = 0;
                uint32_t* top = TopRow(*bitmap, &stride);
                *surface = {top,    bitmap->width, bitmap->height,
                            stride, nullptr,       bitmap->bits_per_pixel == 1};
            }
            break;
    }
    surface->bounds = {0, 0, surface->width, surface->height};
    if (dc.clipped) {
        RECT& b = surface->bounds;
        b = {std::max(b.left, dc.clip.left), std::max(b.top, dc.clip.top),
             std::min(b.right, dc.clip.right), std::min(b.bottom, dc.clip.bottom)};
        if (b.right < b.left)
            b.right = b.left;
        if (b.bottom < b.top)
            b.bottom = b.top;
    }
    return true;
}

int GdiObjectsLocked() {
    State& state = GetState();
    return state.handles.Count(Kind::kDc) + state.handles.Count(Kind::kBitmap) +
           state.handles.Count(Kind::kBrush);
}

// 0 (error 8) for a null object, past the quota or when memory runs out.
uintptr_t AddGdiLocked(Kind kind, std::unique_ptr<Object> object) {
    if (object == nullptr || GdiObjectsLocked() >= kGdiQuota) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    uintptr_t handle = 0;
    try {
        handle = GetState().handles.Add(kind, std::move(object));
    } catch (const std::bad_alloc&) {
        handle = 0;
    }
    if (handle == 0)
        SetError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

// A new DC, or null when memory runs out.
std::unique_ptr<Dc> NewDc(Dc::Type type, HWND window) {
    std::unique_ptr<Dc> dc(new (std::nothrow) Dc);
    if (dc != nullptr) {
        dc->type = type;
        dc->window = window;
        dc->brush = GetState().stock_brushes[WHITE_BRUSH];  // every new DC's brush
    }
    return dc;
}

// A black cx x cy bitmap, or null when memory runs out.
std::unique_ptr<Bitmap> NewBitmap(int cx, int cy, int bits_per_pixel) {
    try {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->width = cx;
        bitmap->height = cy;
        bitmap->bits_per_pixel = bits_per_pixel;
        bitmap->pixels.assign(static_cast<size_t>(cx) * cy, 0);
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A raster operation on one pixel: pattern p, source s, destination d.
uint32_t Apply(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    constexpr uint32_t kMask = 0x00FFFFFF;
    switch (rop) {
        case MERGECOPY:
            return p & s & kMask;
        case MERGEPAINT:
            return (~s | d) & kMask;
        case PATCOPY:
            return p & kMask;
        case PATPAINT:
            return (p | ~s | d) & kMask;
        case PATINVERT:
            return (p ^ d) & kMask;
        case SRCCOPY:
            return s;
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return (s ^ d) & kMask;
        case SRCERASE:
            return s & ~d & kMask;
        case NOTSRCCOPY:
            return ~s & kMask;
        case NOTSRCERASE:
            return ~(s | d) & kMask;
        case DSTINVERT:
            return ~d & kMask;
        case BLACKNESS:
            return 0;
        default:  // WHITENESS
            return kMask;
    }
}

bool KnownRop(DWORD rop) {
    switch (rop) {
        case SRCCOPY:
        case SRCPAINT:
        case SRCAND:
        case SRCINVERT:
        case SRCERASE:
        case NOTSRCCOPY:
        case NOTSRCERASE:
        case DSTINVERT:
        case BLACKNESS:
        case WHITENESS:
        case MERGECOPY:
        case MERGEPAINT:
        case PATCOPY:
        case PATPAINT:
        case PATINVERT:
            return true;
        default:
            return false;
    }
}

bool NeedsSource(DWORD rop) {
    return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY &&
           rop != PATINVERT;
}

// One axis of a copy: where it starts in the destination and the source,
// and how far it goes. 64 bits, so no argument can make it overflow.
struct Span {
    int64_t dst;
    int64_t src;
    int64_t extent;
};

// Clips a span to [dst_low, dst_high) and, with a source, [0, src_size).
// False when nothing is left; afterwards every value fits the surfaces.
bool ClipSpan(Span* span, int64_t dst_low, int64_t dst_high, int64_t src_size, bool has_src) {
    if (span->dst < dst_low) {
        const int64_t cut = dst_low - span->dst;
        span->src += cut;
        span->extent -= cut;
        span->dst = dst_low;
    }
    if (has_src && span->src < 0) {
        span->dst -= span->src;
        span->extent += span->src;
        span->src = 0;
    }
    span->extent = std::min(span->extent, dst_high - span->dst);
    if (has_src)
        span->extent = std::min(span->extent, src_size - span->src);
    return span->extent > 0;
}

// Clips the copy of a cx x cy block from (sx, sy) to (dx, dy) to both
// surfaces. False when nothing is left.
bool Clip(const Surface& dst, const Surface* src, int* dx, int* dy, int* sx, int* sy, int* cx,
          int* cy) {
    const bool has_src = src != nullptr;
    Span across = {*dx, *sx, *cx};
    Span down = {*dy, *sy, *cy};
    if (!ClipSpan(&across, dst.bounds.left, dst.bounds.right, has_src ? src->width : 0, has_src) ||
        !ClipSpan(&down, dst.bounds.top, dst.bounds.bottom, has_src ? src->height : 0, has_src))
        return false;
    // Within the surfaces now: every value lies in 0 .. INT_MAX.
    *dx = static_cast<int>(across.dst);
    *sx = has_src ? static_cast<int>(across.src) : 0;
    *cx = static_cast<int>(across.extent);
    *dy = static_cast<int>(down.dst);
    *sy = has_src ? static_cast<int>(down.src) : 0;
    *cy = static_cast<int>(down.extent);
    return true;
}

// Colour into monochrome: the background colour is white, all else black.
uint32_t ToMonochrome(uint32_t colour) {
    return (colour & kWhite) == kWhite ? kWhite : 0;
}

void CopyToMonochrome(DWORD rop, uint32_t pattern, Surface& dst, const Surface* src, int dx, int dy,
                      int sx, int sy, int cx, int cy) {
    pattern = ToMonochrome(pattern);
    for (int r = 0; r < cy; ++r) {
        uint32_t* out = dst.Row(dy + r) + dx;
        const uint32_t* in = nullptr;
        if (src != nullptr && src->pixels != nullptr)
            in = src->Row(sy + r) + sx;
        for (int i = 0; i < cx; ++i) {
            const uint32_t s = in != nullptr ? ToMonochrome(in[i]) : 0;
            out[i] = Apply(rop, pattern, s, out[i]);
        }
    }
}

void Copy(DWORD rop, uint32_t pattern, Surface& dst, const Surface* src, int dx, int dy, int sx,
          int sy, int cx, int cy) {
    if (dst.monochrome && (src == nullptr || !src->monochrome)) {
        CopyToMonochrome(rop, pattern, dst, src, dx, dy, sx, sy, cx, cy);
        return;
    }
    // A copy within one surface goes the way that reads each row before
    // it is overwritten.
    const bool same = src != nullptr && src->pixels == dst.pixels;
    const bool backwards = same && (dst.stride > 0 ? sy < dy : sy > dy);
    for (int row = 0; row < cy; ++row) {
        const int r = backwards ? cy - 1 - row : row;
        uint32_t* out = dst.Row(dy + r) + dx;
        const uint32_t* in = nullptr;
        if (src != nullptr && src->pixels != nullptr)
            in = src->Row(sy + r) + sx;
        if (rop == SRCCOPY && in != nullptr) {
            std::memmove(out, in, static_cast<size_t>(cx) * sizeof(uint32_t));
            continue;
        }
        if (in != nullptr && in < out && in + cx > out) {
            for (int i = cx; i-- > 0;)
                out[i] = Apply(rop, pattern, in[i], out[i]);
        } else {
            for (int i = 0; i < cx; ++i)
                out[i] = Apply(rop, pattern, in != nullptr ? in[i] : 0, out[i]);
        }
    }
}

// The brush colour a DC paints patterns with; a hollow brush paints none
// (black, as an empty pattern).
uint32_t PatternOf(const Dc& dc) {
    return dc.brush_hollow ? 0 : dc.brush_color;
}

// The system colours a class brush of COLOR_x + 1 stands for, as Windows
// sets them by default.
bool SystemColor(uintptr_t index, uint32_t* color) {
    switch (index) {
        case COLOR_SCROLLBAR:
            *color = 0x00C8C8C8;
            return true;
        case COLOR_BACKGROUND:
        case COLOR_WINDOWTEXT:
            *color = 0;
            return true;
        case COLOR_WINDOW:
            *color = 0x00FFFFFF;
            return true;
        case COLOR_BTNFACE:
            *color = 0x00F0F0F0;
            return true;
        default:
            return false;
    }
}

// COLORREF (0x00BBGGRR) and our pixels (0x00RRGGBB), each way.
uint32_t PixelOfColorref(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
COLORREF ColorrefOfPixel(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// A monochrome bitmap's bits: rows of whole 16-bit words, the leftmost
// pixel in the top bit of the first byte, 1 for white.
size_t MonochromeStride(const Bitmap& bitmap) {
    return (static_cast<size_t>(bitmap.width) + 15) / 16 * 2;
}

size_t SetMonochromeBits(Bitmap& bitmap, size_t size, const unsigned char* bits) {
    const size_t stride = MonochromeStride(bitmap);
    const size_t used = std::min(size, stride * static_cast<size_t>(bitmap.height));
    for (size_t byte = 0; byte < used; ++byte) {
        const size_t row = byte / stride;
        const size_t first = (byte % stride) * 8;
        for (size_t bit = 0; bit < 8 && first + bit < static_cast<size_t>(bitmap.width); ++bit)
            bitmap.pixels[row * static_cast<size_t>(bitmap.width) + first + bit] =
                (bits[byte] & (0x80 >> bit)) != 0 ? kWhite : 0;
    }
    return used;
}

size_t GetMonochromeBits(const Bitmap& bitmap, size_t size, unsigned char* bits) {
    const size_t stride = MonochromeStride(bitmap);
    const size_t used = std::min(size, stride * static_cast<size_t>(bitmap.height));
    for (size_t byte = 0; byte < used; ++byte) {
        const size_t row = byte / stride;
        const size_t first = (byte % stride) * 8;
        unsigned char value = 0;
        for (size_t bit = 0; bit < 8 && first + bit < static_cast<size_t>(bitmap.width); ++bit)
            if ((bitmap.pixels[row * static_cast<size_t>(bitmap.width) + first + bit] & kWhite) ==
                kWhite)
                value |= static_cast<unsigned char>(0x80 >> bit);
        bits[byte] = value;
    }
    return used;
}

}  // namespace

bool BrushColorLocked(HBRUSH brush, uint32_t* color) {
    const uintptr_t value = HandleValue(brush);
    if (value != 0 && value <= 0xFF)
        return SystemColor(value - 1, color);
    auto* found = static_cast<Brush*>(GetState().handles.Find(value, Kind::kBrush));
    if (found == nullptr || found->hollow)
        return false;
    *color = found->color;
    return true;
}

bool FillDcLocked(Dc& dc, const RECT& rect, uint32_t color) {
    Surface dst;
    if (!SurfaceOfLocked(dc, true, &dst))
        return false;
    // The part of the rectangle on the surface, found edge by edge: its
    // width may not fit an int.
    const int left = std::max(rect.left, dst.bounds.left);
    const int right = std::min(rect.right, dst.bounds.right);
    const int top = std::max(rect.top, dst.bounds.top);
    const int bottom = std::min(rect.bottom, dst.bounds.bottom);
    if (dst.pixels == nullptr || right <= left || bottom <= top)
        return true;
    Copy(PATCOPY, color, dst, nullptr, left, top, 0, 0, right - left, bottom - top);
    if (dst.window != nullptr) {
        dst.window->dirty = true;
        PresentIfDueLocked(*dst.window);
    }
    return true;
}

bool EnsurePixelsLocked(Window& window) {
    if (!window.pixels.empty() || window.pixel_width == 0 || window.pixel_height == 0)
        return true;
    const int64_t count = int64_t{window.pixel_width} * window.pixel_height;
    int64_t most = kMaxWindowPixels;
    ForcedWindowPixelBoundLocked(&most);
    if (count > most) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    try {
        window.pixels.assign(static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void ResizePixelsLocked(Window& window) {
    const int width = std::max(0, RectWidth(window.client_rect));
    const int height = std::max(0, RectHeight(window.client_rect));
    if (width == window.pixel_width && height == window.pixel_height)
        return;
    // The backend may hold the old pixels; it lets go of them when told of
    // the new size, before they are freed.
    if (window.on_display) {
        const POINT origin = ClientOriginOnScreenLocked(window);
        DisplayLocked().update_window(HandleValue(window.handle), window.text.c_str(), origin.x,
                                      origin.y, width, height);
    }
    std::vector<uint32_t> old;
    old.swap(window.pixels);
    const int old_width = window.pixel_width;
    const int old_height = window.pixel_height;
    window.pixel_width = width;
    window.pixel_height = height;
    window.dirty = true;
    // Pixels never made stay unmade; drawn ones keep what still fits. When
    // the new size cannot be had, the old picture is lost and the next draw
    // tries again. An empty client area has no pixels to keep.
    if (old.empty() || !EnsurePixelsLocked(window) || window.pixels.empty())
        return;
    const int keep_width = std::min(width, old_width);
    const int keep_height = std::min(height, old_height);
    for (int row = 0; row < keep_height; ++row)
        std::memcpy(&window.pixels[static_cast<size_t>(row) * width],
                    &old[static_cast<size_t>(row) * old_width],
                    static_cast<size_t>(keep_width) * sizeof(uint32_t));
}

uintptr_t WindowDcLocked(Window& window) {
    State& state = GetState();
    WindowClass* window_class = window.window_class;
    const UINT class_style = window_class != nullptr ? window_class->style : 0;
    uintptr_t* kept = nullptr;
    Dc::Kept kind = Dc::Kept::kNo;
    if ((class_style & CS_OWNDC) != 0) {
        kept = &window.own_dc;
        kind = Dc::Kept::kWindow;
    } else if ((class_style & CS_CLASSDC) != 0) {
        kept = &window_class->class_dc;
        kind = Dc::Kept::kClass;
    }
    if (kept != nullptr)
        if (auto* dc = static_cast<Dc*>(state.handles.Find(*kept, Kind::kDc))) {
            dc->window = window.handle;  // a class DC draws where it was last got
            return *kept;
        }
    std::unique_ptr<Dc> dc = NewDc(Dc::Type::kWindow, window.handle);
    if (dc != nullptr)
        dc->kept = kind;
    const uintptr_t handle = AddGdiLocked(Kind::kDc, std::move(dc));
    if (kept != nullptr && handle != 0)
        *kept = handle;
    return handle;
}

bool IsKeptDcLocked(uintptr_t handle) {
    const auto* dc = static_cast<const Dc*>(GetState().handles.Find(handle, Kind::kDc));
    return dc != nullptr && dc->kept != Dc::Kept::kNo;
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
    if (TakeFault(Call::kGetDC))
        return nullptr;
    uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        if (hWnd == nullptr) {
            handle = AddGdiLocked(Kind::kDc, NewDc(Dc::Type::kScreen, nullptr));
        } else {
            Window* window = FindWindowLocked(hWnd);
            if (window == nullptr)
                return nullptr;
            handle = WindowDcLocked(*window);
        }
    }
    if (handle != 0)
        Notify(Call::kGetDC);
    return AsHandle<HDC>(handle);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hDC);
    if (dc == nullptr || dc->type == Dc::Type::kMemory)
        return 0;
    // A window's or a class's own DC is not released: it stays the
    // window's, whichever window the call names (as Wine answers).
    if (dc->kept != Dc::Kept::kNo)
        return 1;
    // Only a DC from GetDC for this same window is released here.
    if (dc->window != hWnd)
        return 0;
    GetState().handles.Remove(HandleValue(hDC));
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (TakeFault(Call::kCreateCompatibleDC))
        return nullptr;
    uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        if (hdc != nullptr && FindDcLocked(hdc) == nullptr)
            return nullptr;
        // A new memory DC holds the stock 1x1 bitmap.
        std::unique_ptr<Dc> dc = NewDc(Dc::Type::kMemory, nullptr);
        if (dc != nullptr)
            dc->bitmap = GetState().stock_bitmap;
        handle = AddGdiLocked(Kind::kDc, std::move(dc));
    }
    if (handle != 0)
        Notify(Call::kCreateCompatibleDC);
    return AsHandle<HDC>(handle);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (TakeFault(Call::kCreateCompatibleBitmap))
        return nullptr;
    uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Dc* dc = FindDcLocked(hdc);
        if (dc == nullptr)
            return nullptr;
        if (cx < 0 || cy < 0 || int64_t{cx} * cy > kMaxBitmapPixels) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Windows answers an empty size with the stock 1x1 bitmap.
        if (cx == 0 || cy == 0)
            return AsHandle<HBITMAP>(GetState().stock_bitmap);
        // A memory DC's bitmaps take the format of the one it holds.
        int bits_per_pixel = 32;
        if (dc->type == Dc::Type::kMemory)
            if (const Bitmap* held = FindBitmapLocked(dc->bitmap))
                bits_per_pixel = held->bits_per_pixel;
        handle = AddGdiLocked(Kind::kBitmap, NewBitmap(cx, cy, bits_per_pixel));
    }
    if (handle != 0)
        Notify(Call::kCreateCompatibleBitmap);
    return AsHandle<HBITMAP>(handle);
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    if (TakeFault(Call::kSelectObject))
        return nullptr;
    HGDIOBJ previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Dc* dc = FindDcLocked(hdc);
        if (dc == nullptr)
            return nullptr;
        // A brush: the DC paints patterns with its colour from now on.
        if (auto* brush =
                static_cast<Brush*>(GetState().handles.Find(HandleValue(h), Kind::kBrush))) {
            previous = AsHandle<HGDIOBJ>(dc->brush);
            dc->brush = HandleValue(h);
            dc->brush_color = brush->color;
            dc->brush_hollow = brush->hollow;
            Notify(Call::kSelectObject);
            return previous;
        }
        Bitmap* bitmap = FindBitmapLocked(HandleValue(h));
        if (bitmap == nullptr)
            return nullptr;  // bitmaps and brushes are the objects there are
        // Bitmaps go only into memory DCs, and into one DC at a time.
        if (dc->type != Dc::Type::kMemory) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const uintptr_t handle = HandleValue(h);
        if (!bitmap->stock && bitmap->selected_in != 0 && bitmap->selected_in != HandleValue(hdc)) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        previous = AsHandle<HGDIOBJ>(dc->bitmap);
        if (Bitmap* old = FindBitmapLocked(dc->bitmap); old != nullptr && !old->stock)
            old->selected_in = 0;
        dc->bitmap = handle;
        if (!bitmap->stock)
            bitmap->selected_in = HandleValue(hdc);
    }
    Notify(Call::kSelectObject);
    return previous;
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (TakeFault(Call::kBitBlt))
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Dc* dst_dc = FindDcLocked(hdc);
        if (dst_dc == nullptr)
            return FALSE;
        if (!KnownRop(rop)) {
            SetError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (cx < 0 || cy < 0) {
            SetError(ERROR_NOT_SUPPORTED);  // mirroring is not implemented
            return FALSE;
        }
        Surface dst;
        if (!SurfaceOfLocked(*dst_dc, true, &dst))
            return FALSE;
        Surface src_surface;
        const Surface* src = nullptr;
        if (NeedsSource(rop)) {
            Dc* src_dc = FindDcLocked(hdcSrc);
            if (src_dc == nullptr)
                return FALSE;
            SurfaceOfLocked(*src_dc, false, &src_surface);
            src = &src_surface;
        }
        if (dst.pixels != nullptr && Clip(dst, src, &x, &y, &x1, &y1, &cx, &cy)) {
            Copy(rop, PatternOf(*dst_dc), dst, src, x, y, x1, y1, cx, cy);
            if (dst.window != nullptr) {
                dst.window->dirty = true;
                PresentIfDueLocked(*dst.window);
            }
        }
    }
    Notify(Call::kBitBlt);
    return TRUE;
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
    if (TakeFault(Call::kSetBitmapBits))
        return 0;
    size_t copied = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Bitmap* bitmap = FindBitmapLocked(HandleValue(hbm));
        if (bitmap == nullptr)
            return 0;
        if (pvBits == nullptr || bitmap->stock) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (bitmap->bits_per_pixel == 1)
            copied = SetMonochromeBits(*bitmap, cb, static_cast<const unsigned char*>(pvBits));
        else {
            copied = std::min<size_t>(cb, bitmap->pixels.size() * sizeof(uint32_t));
            std::memcpy(bitmap->pixels.data(), pvBits, copied);
        }
    }
    Notify(Call::kSetBitmapBits);
    return static_cast<LONG>(copied);
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Bitmap* bitmap = FindBitmapLocked(HandleValue(hbit));
    if (bitmap == nullptr)
        return 0;
    if (lpvBits == nullptr || cb < 0 || bitmap->stock) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bitmap->bits_per_pixel == 1)
        return static_cast<LONG>(GetMonochromeBits(*bitmap, static_cast<size_t>(cb),
                                                   static_cast<unsigned char*>(lpvBits)));
    const size_t copied =
        std::min<size_t>(static_cast<size_t>(cb), bitmap->pixels.size() * sizeof(uint32_t));
    std::memcpy(lpvBits, bitmap->pixels.data(), copied);
    return static_cast<LONG>(copied);
}

int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    if (TakeFault(Call::kGetObjectA))
        return 0;
    BITMAP info = {};
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        Bitmap* bitmap = FindBitmapLocked(HandleValue(h));
        if (bitmap == nullptr)
            return 0;
        info.bmType = 0;
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        // Rows are padded to whole 16-bit words; a row of 2^27 32-bit pixels
        // has more bits than an int holds.
        info.bmWidthBytes =
            static_cast<LONG>((int64_t{bitmap->width} * bitmap->bits_per_pixel + 15) / 16 * 2);
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bitmap->bits_per_pixel);
        // A DIB section's bits are the program's to reach.
        info.bmBits = bitmap->dib ? bitmap->pixels.data() : nullptr;
    }
    if (pv == nullptr)
        return static_cast<int>(sizeof(BITMAP));
    if (c < static_cast<int>(sizeof(BITMAP))) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(pv, &info, sizeof info);
    Notify(Call::kGetObjectA);
    return static_cast<int>(sizeof(BITMAP));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    State& state = GetState();
    Dc* dc = FindDcLocked(hdc);
    if (dc == nullptr)
        return FALSE;
    // A window's or a class's own DC lives on, as under Wine.
    if (dc->kept != Dc::Kept::kNo)
        return TRUE;
    // The DC's bitmap is free to go into another DC, or to be deleted.
    if (Bitmap* bitmap = static_cast<Bitmap*>(state.handles.Find(dc->bitmap, Kind::kBitmap)))
        if (!bitmap->stock)
            bitmap->selected_in = 0;
    state.handles.Remove(HandleValue(hdc));
    return TRUE;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    State& state = GetState();
    // A brush goes at once: a DC holding it keeps its colour by value.
    if (auto* brush = static_cast<Brush*>(state.handles.Find(HandleValue(ho), Kind::kBrush))) {
        if (!brush->stock)
            state.handles.Remove(HandleValue(ho));
        return TRUE;
    }
    Bitmap* bitmap = static_cast<Bitmap*>(state.handles.Find(HandleValue(ho), Kind::kBitmap));
    if (bitmap == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bitmap->stock)
        return TRUE;  // stock objects are never deleted
    // A bitmap selected into a DC stays; deleting it would leave the DC
    // drawing into freed memory.
    if (bitmap->selected_in != 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    state.handles.Remove(HandleValue(ho));
    return TRUE;
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Device-independent bitmaps, brushes and single pixels.

namespace brindle::platform::native {
namespace {

// A 32-bit DIB the program hands in: its pixel rows top first whatever
// their order in memory.
struct DibSource {
    const uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;  // rows
    bool bottom_up = false;

    // Row `y` counted from the top, of a buffer holding `rows` rows from
    // scan line `first` on (scan lines count from the bottom of a bottom-up
    // DIB, from the top of a top-down one); null when the buffer lacks it.
    const uint32_t* Row(int64_t y, int64_t first, int64_t rows) const {
        if (y < 0 || y >= height)
            return nullptr;
        const int64_t scan = bottom_up ? height - 1 - y : y;
        if (scan < first || scan >= first + rows)
            return nullptr;
        return bits + static_cast<size_t>(scan - first) * static_cast<size_t>(width);
    }
};

// Reads a BITMAPINFO of a 32-bit uncompressed DIB; false (error 87) for
// anything else.
bool ReadDib(const BITMAPINFO* info, UINT usage, DibSource* dib) {
    if (info == nullptr || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biBitCount != 32 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0 || info->bmiHeader.biHeight == INT32_MIN) {
        SetError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const int64_t height = std::abs(int64_t{info->bmiHeader.biHeight});
    if (int64_t{info->bmiHeader.biWidth} * height > kMaxBitmapPixels) {
        SetError(ERROR_INVALID_PARAMETER);
        return false;
    }
    dib->width = info->bmiHeader.biWidth;
    dib->height = static_cast<int>(height);
    dib->bottom_up = info->bmiHeader.biHeight > 0;
    return true;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The source coordinate, nearest to the centre, of destination pixel
// `d` of a span mapping [d0, d0 + dn) onto [s0, s0 + sn); either extent may
// be negative (a mirror image).
int64_t SourceOf(int64_t d, int64_t d0, int64_t dn, int64_t s0, int64_t sn) {
    return s0 + FloorDiv((2 * (d - d0) + 1) * sn, 2 * dn);
}

// Draws a stretched DIB through `rop`; the destination rectangle is any
// way round, the source one is in the DIB's top-first rows.
void StretchLocked(Dc& dc, Surface& dst, const DibSource& dib, int64_t first_scan, int64_t rows,
                   int64_t dx, int64_t dy, int64_t dw, int64_t dh, int64_t sx, int64_t sy,
                   int64_t sw, int64_t sh, DWORD rop) {
    // A negative extent runs back from its start, which it includes, as
    // GDI's mirrored rectangles do: its edge is one past the start.
    if (dw < 0)
        ++dx;
    if (dh < 0)
        ++dy;
    if (sw < 0)
        ++sx;
    if (sh < 0)
        ++sy;
    const int64_t left = std::max<int64_t>(std::min(dx, dx + dw), dst.bounds.left);
    const int64_t right = std::min<int64_t>(std::max(dx, dx + dw), dst.bounds.right);
    const int64_t top = std::max<int64_t>(std::min(dy, dy + dh), dst.bounds.top);
    const int64_t bottom = std::min<int64_t>(std::max(dy, dy + dh), dst.bounds.bottom);
    const uint32_t pattern = PatternOf(dc);
    for (int64_t y = top; y < bottom; ++y) {
        const uint32_t* in = dib.Row(SourceOf(y, dy, dh, sy, sh), first_scan, rows);
        if (in == nullptr)
            continue;
        uint32_t* out = dst.Row(static_cast<int>(y));
        for (int64_t x = left; x < right; ++x) {
            const int64_t u = SourceOf(x, dx, dw, sx, sw);
            if (u < 0 || u >= dib.width)
                continue;
            const uint32_t s = dst.monochrome ? ToMonochrome(in[u]) : in[u] & kWhite;
            out[x] = Apply(rop, dst.monochrome ? ToMonochrome(pattern) : pattern, s, out[x]);
        }
    }
    if (dst.window != nullptr) {
        dst.window->dirty = true;
        PresentIfDueLocked(*dst.window);
    }
}

uintptr_t AddBrushLocked(uint32_t color, bool hollow) {
    std::unique_ptr<Brush> brush(new (std::nothrow) Brush);
    if (brush != nullptr) {
        brush->color = color;
        brush->hollow = hollow;
    }
    return AddGdiLocked(Kind::kBrush, std::move(brush));
}

}  // namespace
}  // namespace brindle::platform::native

extern "C" {

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                HANDLE hSection, DWORD offset) {
    (void)hdc;  // a DC only lends its palette to DIB_PAL_COLORS
    (void)offset;
    if (ppvBits != nullptr)
        *ppvBits = nullptr;
    uintptr_t handle = 0;
    std::lock_guard<std::mutex> lock(GetState().mutex);
    DibSource dib;
    if (!ReadDib(pbmi, usage, &dib))
        return nullptr;
    if (hSection != nullptr) {
        SetError(ERROR_INVALID_PARAMETER);  // no file mappings to place it in
        return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap = NewBitmap(dib.width, dib.height, 32);
    if (bitmap == nullptr) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->dib = true;
    bitmap->bottom_up = dib.bottom_up;
    void* bits = bitmap->pixels.data();
    handle = AddGdiLocked(Kind::kBitmap, std::move(bitmap));
    if (handle == 0)
        return nullptr;
    if (ppvBits != nullptr)
        *ppvBits = bits;
    return AsHandle<HBITMAP>(handle);
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                             UINT StartScan, UINT cLines, const void* lpvBits,
                             const BITMAPINFO* lpbmi, UINT ColorUse) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hdc);
    if (dc == nullptr)
        return 0;
    DibSource dib;
    if (!ReadDib(lpbmi, ColorUse, &dib))
        return 0;
    if (lpvBits == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    dib.bits = static_cast<const uint32_t*>(lpvBits);
    Surface dst;
    if (!SurfaceOfLocked(*dc, true, &dst))
        return 0;
    const int64_t width = std::min<int64_t>(w, INT32_MAX);
    const int64_t height = std::min<int64_t>(h, INT32_MAX);
    // The source rectangle's top row: a bottom-up DIB counts ySrc from its
    // bottom, a top-down one from its top.
    const int64_t top = dib.bottom_up ? int64_t{dib.height} - ySrc - height : ySrc;
    if (dst.pixels != nullptr && width > 0 && height > 0)
        StretchLocked(*dc, dst, dib, StartScan, cLines, xDest, yDest, width, height, xSrc, top,
                      width, height, SRCCOPY);
    return static_cast<int>(std::min<int64_t>(cLines, INT32_MAX));
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hdc);
    if (dc == nullptr)
        return 0;
    if (!KnownRop(rop)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DibSource dib;
    if (!ReadDib(lpbmi, iUsage, &dib))
        return 0;
    if (lpBits == nullptr && NeedsSource(rop)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    dib.bits = static_cast<const uint32_t*>(lpBits);
    Surface dst;
    if (!SurfaceOfLocked(*dc, true, &dst))
        return 0;
    const int64_t top = dib.bottom_up ? int64_t{dib.height} - ySrc - SrcHeight : ySrc;
    if (dst.pixels != nullptr && DestWidth != 0 && DestHeight != 0 && SrcWidth != 0 &&
        SrcHeight != 0 && dib.bits != nullptr)
        StretchLocked(*dc, dst, dib, 0, dib.height, xDest, yDest, DestWidth, DestHeight, xSrc, top,
                      SrcWidth, SrcHeight, rop);
    return dib.height;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    return AsHandle<HBRUSH>(AddBrushLocked(PixelOfColorref(color), false));
}

HGDIOBJ WINAPI GetStockObject(int i) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (i < WHITE_BRUSH || i > NULL_BRUSH)
        return nullptr;  // pens, fonts and palettes are not there
    return AsHandle<HGDIOBJ>(GetState().stock_brushes[static_cast<size_t>(i)]);
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hDC);
    if (dc == nullptr)
        return 0;
    if (lprc == nullptr) {
        SetError(ERROR_NOACCESS);
        return 0;
    }
    uint32_t color = 0;
    if (!BrushColorLocked(hbr, &color)) {
        const uintptr_t value = HandleValue(hbr);
        if (value > 0xFF && GetState().handles.Find(value, Kind::kBrush) != nullptr)
            return 1;  // a hollow brush paints nothing
        SetError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return FillDcLocked(*dc, *lprc, color) ? 1 : 0;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hdc);
    if (dc == nullptr)
        return CLR_INVALID;
    Surface dst;
    if (!SurfaceOfLocked(*dc, true, &dst))
        return CLR_INVALID;
    if (dst.pixels == nullptr || x < dst.bounds.left || x >= dst.bounds.right ||
        y < dst.bounds.top || y >= dst.bounds.bottom)
        return CLR_INVALID;
    uint32_t pixel = PixelOfColorref(color) & kWhite;
    if (dst.monochrome)
        pixel = ToMonochrome(pixel);
    dst.Row(y)[x] = pixel;
    if (dst.window != nullptr) {
        dst.window->dirty = true;
        PresentIfDueLocked(*dst.window);
    }
    return ColorrefOfPixel(pixel);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hdc);
    if (dc == nullptr)
        return CLR_INVALID;
    Surface src;
    if (!SurfaceOfLocked(*dc, false, &src))
        return CLR_INVALID;
    if (x < src.bounds.left || x >= src.bounds.right || y < src.bounds.top ||
        y >= src.bounds.bottom)
        return CLR_INVALID;
    if (src.pixels == nullptr)
        return 0;  // never drawn into: black
    return ColorrefOfPixel(src.Row(y)[x] & kWhite);
}

}  // extern "C"
