// The window wrapper's operations.
#include <kelpie/KpWindow.h>

namespace {

constexpr UINT kNoMoveNoZOrder = SWP_NOMOVE | SWP_NOZORDER;

// The object link's slot. The same index (-21) serves the 32-bit and the
// pointer-sized accessors.
constexpr int kUserDataIndex = GWLP_USERDATA;

// The size wraps modulo 2^32 like the unsigned arithmetic of Center instead
// of overflowing for edges far apart.
int32_t Span(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

}  // namespace

_KpWindow::~_KpWindow() {
    // Inside the destructor this is the wrapper's own Destroy, IsWindow and
    // SetWindowLong: the derived parts are already gone.
    Destroy();
}

BOOL _KpWindow::SetSize(int cx, int cy) {
    return SetWindowPos(0, 0, cx, cy, kNoMoveNoZOrder);
}

BOOL _KpWindow::Destroy() {
    BOOL result = 0;
    if (IsWindow()) {
        // Writing a 32-bit 0 into the user-data slot clears the whole
        // pointer-sized value, so no message of the destruction reaches the
        // object.
        SetWindowLong(kUserDataIndex, 0);
        result = ::DestroyWindow(hWnd);
    }
    hWnd = nullptr;
    return result;
}

BOOL _KpWindow::IsWindow() {
    return ::IsWindow(hWnd);
}

BOOL _KpWindow::ShowWindow(int cmdShow) {
    return ::ShowWindow(hWnd, cmdShow);
}

BOOL _KpWindow::SetWindowPos(const _KpRect& rect, UINT flags) {
    return ::SetWindowPos(hWnd, nullptr, rect.x, rect.y, rect.width, rect.height, flags);
}

BOOL _KpWindow::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(hWnd, nullptr, x, y, cx, cy, flags);
}

BOOL _KpWindow::GetWindowRect(RECT* rect) {
    return ::GetWindowRect(hWnd, rect);
}

BOOL _KpWindow::SetWindowRect(int left, int top, int right, int bottom) {
    return SetWindowPos(left, top, Span(left, right), Span(top, bottom), SWP_NOZORDER);
}

_KpRect _KpWindow::GetClientRect() {
    RECT rect = {};
    ::GetClientRect(hWnd, &rect);
    return _KpRect{rect.left, rect.top, rect.right, rect.bottom};
}

BOOL _KpWindow::GetClientRect(RECT* rect) {
    return ::GetClientRect(hWnd, rect);
}

LRESULT _KpWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(hWnd, msg, wParam, lParam);
}

BOOL _KpWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(hWnd, msg, wParam, lParam);
}

HWND _KpWindow::SetParent(_KpWindow* parent) {
    return ::SetParent(hWnd, parent != nullptr ? parent->hWnd : nullptr);
}

BOOL _KpWindow::SetWindowText(const char* text) {
    return ::SetWindowTextA(hWnd, text);
}

int _KpWindow::GetWindowText(char* buffer, int maxCount) {
    return ::GetWindowTextA(hWnd, buffer, maxCount);
}

HDC _KpWindow::GetDC() {
    return ::GetDC(hWnd);
}

int _KpWindow::ReleaseDC(HDC dc) {
    return ::ReleaseDC(hWnd, dc);
}

HWND _KpWindow::SetCapture() {
    return ::SetCapture(hWnd);
}

BOOL _KpWindow::ReleaseCapture() {
    return ::ReleaseCapture();
}

BOOL _KpWindow::UpdateWindow() {
    return ::UpdateWindow(hWnd);
}

LONG _KpWindow::GetStyle() {
    return ::GetWindowLongA(hWnd, GWL_STYLE);
}

LONG _KpWindow::GetExStyle() {
    return ::GetWindowLongA(hWnd, GWL_EXSTYLE);
}

LONG _KpWindow::GetWindowLong(int index) {
    return ::GetWindowLongA(hWnd, index);
}

LONG _KpWindow::SetWindowLong(int index, LONG value) {
    return ::SetWindowLongA(hWnd, index, value);
}

BOOL _KpWindow::Center() {
    const auto screenWidth = static_cast<uint32_t>(GetSystemMetrics(SM_CXFULLSCREEN));
    const auto screenHeight = static_cast<uint32_t>(GetSystemMetrics(SM_CYFULLSCREEN));
    RECT rect = {};
    GetWindowRect(&rect);
    // Unsigned throughout, each term halved on its own: an odd size rounds
    // its own half down, and a window larger than the screen wraps to a
    // negative position once read back as signed.
    const uint32_t width = static_cast<uint32_t>(rect.right) - static_cast<uint32_t>(rect.left);
    const uint32_t height = static_cast<uint32_t>(rect.bottom) - static_cast<uint32_t>(rect.top);
    const uint32_t x = (screenWidth >> 1) - (width >> 1);
    const uint32_t y = (screenHeight >> 1) - (height >> 1);
    return SetWindowPos(static_cast<int32_t>(x), static_cast<int32_t>(y),
                        static_cast<int32_t>(width), static_cast<int32_t>(height), SWP_NOZORDER);
}
