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

// A surface that BitBlt reads or writes.
struct Surface {
    uint32_t* pixels = nullptr;  // null: the screen
    int width = 0;
    int height = 0;
    int stride = 0;
    Window* window = nullptr;  // set for a window DC
    bool monochrome = false;
};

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
                *surface = {bitmap->pixels.data(), bitmap->width, bitmap->height,
                            bitmap->width,         nullptr,       bitmap->bits_per_pixel == 1};
            }
            break;
    }
    return true;
}

int GdiObjectsLocked() {
    State& state = GetState();
    return state.handles.Count(Kind::kDc) + state.handles.Count(Kind::kBitmap);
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

// A raster operation on one pixel: source s, destination d.
uint32_t Apply(DWORD rop, uint32_t s, uint32_t d) {
    constexpr uint32_t kMask = 0x00FFFFFF;
    switch (rop) {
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
            return true;
        default:
            return false;
    }
}

bool NeedsSource(DWORD rop) {
    return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// One axis of a copy: where it starts in the destination and the source,
// and how far it goes. 64 bits, so no argument can make it overflow.
struct Span {
    int64_t dst;
    int64_t src;
    int64_t extent;
};

// Clips a span to [0, dst_size) and, with a source, [0, src_size). False
// when nothing is left; afterwards every value fits the surfaces.
bool ClipSpan(Span* span, int64_t dst_size, int64_t src_size, bool has_src) {
    if (span->dst < 0) {
        span->src -= span->dst;
        span->extent += span->dst;
        span->dst = 0;
    }
    if (has_src && span->src < 0) {
        span->dst -= span->src;
        span->extent += span->src;
        span->src = 0;
    }
    span->extent = std::min(span->extent, dst_size - span->dst);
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
    if (!ClipSpan(&across, dst.width, has_src ? src->width : 0, has_src) ||
        !ClipSpan(&down, dst.height, has_src ? src->height : 0, has_src))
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
void CopyToMonochrome(DWORD rop, Surface& dst, const Surface* src, int dx, int dy, int sx, int sy,
                      int cx, int cy) {
    for (int r = 0; r < cy; ++r) {
        uint32_t* out = dst.pixels + static_cast<size_t>(dy + r) * dst.stride + dx;
        const uint32_t* in = nullptr;
        if (src != nullptr && src->pixels != nullptr)
            in = src->pixels + static_cast<size_t>(sy + r) * src->stride + sx;
        for (int i = 0; i < cx; ++i) {
            const uint32_t s = in != nullptr && (in[i] & kWhite) == kWhite ? kWhite : 0;
            out[i] = Apply(rop, s, out[i]);
        }
    }
}

void Copy(DWORD rop, Surface& dst, const Surface* src, int dx, int dy, int sx, int sy, int cx,
          int cy) {
    if (dst.monochrome && src != nullptr && !src->monochrome) {
        CopyToMonochrome(rop, dst, src, dx, dy, sx, sy, cx, cy);
        return;
    }
    const bool overlap_down = src != nullptr && src->pixels == dst.pixels && sy < dy;
    for (int row = 0; row < cy; ++row) {
        const int r = overlap_down ? cy - 1 - row : row;
        uint32_t* out = dst.pixels + static_cast<size_t>(dy + r) * dst.stride + dx;
        const uint32_t* in = nullptr;
        if (src != nullptr && src->pixels != nullptr)
            in = src->pixels + static_cast<size_t>(sy + r) * src->stride + sx;
        if (rop == SRCCOPY && in != nullptr) {
            std::memmove(out, in, static_cast<size_t>(cx) * sizeof(uint32_t));
            continue;
        }
        if (in != nullptr && in < out && in + cx > out) {
            for (int i = cx; i-- > 0;)
                out[i] = Apply(rop, in[i], out[i]);
        } else {
            for (int i = 0; i < cx; ++i)
                out[i] = Apply(rop, in != nullptr ? in[i] : 0, out[i]);
        }
    }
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

bool EnsurePixelsLocked(Window& window) {
    if (!window.pixels.empty() || window.pixel_width == 0 || window.pixel_height == 0)
        return true;
    const int64_t count = int64_t{window.pixel_width} * window.pixel_height;
    if (count > kMaxWindowPixels) {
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

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
    if (TakeFault(Call::kGetDC))
        return nullptr;
    uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        if (hWnd != nullptr && FindWindowLocked(hWnd) == nullptr)
            return nullptr;
        handle = AddGdiLocked(Kind::kDc,
                              NewDc(hWnd == nullptr ? Dc::Type::kScreen : Dc::Type::kWindow, hWnd));
    }
    if (handle != 0)
        Notify(Call::kGetDC);
    return AsHandle<HDC>(handle);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Dc* dc = FindDcLocked(hDC);
    // Only a DC from GetDC for this same window is released here.
    if (dc == nullptr || dc->type == Dc::Type::kMemory || dc->window != hWnd)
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
        Bitmap* bitmap = FindBitmapLocked(HandleValue(h));
        if (bitmap == nullptr)
            return nullptr;  // bitmaps are the only objects there are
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
            Copy(rop, dst, src, x, y, x1, y1, cx, cy);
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
        info.bmBits = nullptr;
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
