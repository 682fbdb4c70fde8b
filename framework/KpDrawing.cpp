// The device-context and bitmap holders.
#include <kelpie/KpDrawing.h>

#include <kelpie/KpErrors.h>

// Holds GDI device-context and bitmap handles, and draws a bitmap by selecting it into a temporary
// memory context and copying it whole to the target, with its size asked of GDI each time.
_KpDC::_KpDC(HWND window) : handle(GetDC(window)) {}

void _KpDC::Delete() {
    if (handle != nullptr)
        DeleteDC(handle);
    handle = nullptr;
}

_KpBitmap::~_KpBitmap() {
    if (handle != nullptr)
        DeleteObject(handle);
}

int _KpBitmap::Create(HDC dc, int32_t width, int32_t height) {
    HBITMAP created = CreateCompatibleBitmap(dc, width, height);
    if (created == nullptr)
        return 0;
    // The old bitmap goes only once its replacement exists, so a failed Create leaves the holder
    // as it was.
    Delete();
    handle = created;
    return 1;
}

void _KpBitmap::Delete() {
    if (handle != nullptr)
        DeleteObject(handle);
    handle = nullptr;
}

int32_t _KpBitmap::GetWidth() {
    BITMAP info = {};
    if (GetObjectA(handle, sizeof info, &info) == 0)
        _KpReportWin32Error(__FILE__, __LINE__);
    // Still 0 from the initialiser if the query failed and the error was reported.
    return info.bmWidth;
}

int32_t _KpBitmap::GetHeight() {
    BITMAP info = {};
    if (GetObjectA(handle, sizeof info, &info) == 0)
        _KpReportWin32Error(__FILE__, __LINE__);
    return info.bmHeight;
}

int _KpBitmap::Draw(HDC target, int32_t x, int32_t y) {
    _KpDC memory;
    memory.handle = CreateCompatibleDC(target);
    // A failure of these two shows as a failed copy.
    SelectObject(memory.handle, handle);
    const int32_t height = GetHeight();
    const int32_t width = GetWidth();
    const BOOL copied = BitBlt(target, x, y, width, height, memory.handle, 0, 0, SRCCOPY);
    // Also frees the bitmap from this context; GDI won't select a bitmap into two contexts at
    // once.
    memory.Delete();
    return copied != 0 ? 1 : 0;
}
