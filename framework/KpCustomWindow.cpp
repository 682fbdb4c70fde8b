// Message routing to objects, window creation and class registration.
#include <kelpie/KpCustomWindow.h>

#include <cstdint>

#include <kelpie/KpErrors.h>

namespace {

constexpr int kUserDataIndex = GWLP_USERDATA;
constexpr int kInitialSize = 100;
// COLOR_WINDOW + 1: the system reads it as the window colour's brush.
constexpr uintptr_t kDefaultBackground = 6;
constexpr WORD kArrowCursor = 32512;  // IDC_ARROW

}  // namespace

LRESULT CALLBACK _KpWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The link changes before the dispatch: WM_CREATE already reaches the
    // object, WM_DESTROY and everything after it never do. WM_NCDESTROY
    // cuts it too: a window whose creation fails is destroyed without a
    // WM_DESTROY on some systems (Wine), and its last message must not reach
    // an object whose Create is about to report the failure.
    if (msg == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, kUserDataIndex, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, kUserDataIndex, 0);
    }
    auto* object = reinterpret_cast<_KpCustomWindow*>(GetWindowLongPtrA(hwnd, kUserDataIndex));
    if (object == nullptr)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return object->WndProc(hwnd, msg, wParam, lParam);
}

LRESULT _KpCustomWindow::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

int _KpCustomWindow::Create(DWORD style, DWORD exStyle, const char* className, const char* title,
                            _KpWindow* parent, HMENU menu) {
    Destroy();
    const char* windowClass = className != nullptr ? className : _KpDefaultClassName;
    HWND parentHandle = parent != nullptr ? parent->hWnd : nullptr;
    // hWnd stays null while the creation's own messages arrive; WndProc
    // gets the new handle as its argument meanwhile.
    hWnd = CreateWindowExA(exStyle, windowClass, title, style, 0, 0, kInitialSize, kInitialSize,
                           parentHandle, menu, GetModuleHandleA(nullptr), this);
    if (hWnd != nullptr)
        return 1;
    _KpReportWin32Error(__FILE__, __LINE__);
    return 0;
}

const char* _KpRegisterClass(const char* className, UINT style, const char* iconName,
                             const char* smallIconName, HBRUSH background) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = _KpWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(windowClass.hInstance, iconName);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursor));
    windowClass.hbrBackground =
        background != nullptr ? background : reinterpret_cast<HBRUSH>(kDefaultBackground);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    windowClass.hIconSm = LoadIconA(windowClass.hInstance, smallIconName);
    if (RegisterClassExA(&windowClass) != 0)
        return className;
    _KpReportWin32Error(__FILE__, __LINE__);
    return nullptr;
}
