// Window classes whose messages reach an object's virtual window procedure.
//
// The object link: every window of a class whose procedure is _KpWindowProc
// keeps in its user-data value (GWLP_USERDATA) the full address of the
// _KpCustomWindow that handles its messages, or 0. It is set on WM_CREATE
// from the creation parameter and cleared on WM_DESTROY and by Destroy, so
// WM_DESTROY and everything after it go to DefWindowProcA. Such a window must
// be created with a _KpCustomWindow (or null) as its creation parameter, and
// its user-data value belongs to the framework.
//
// Include <kelpie/Kelpie.h> rather than this header.
#pragma once

#include <kelpie/KpWindow.h>
#include <kelpie/win32.h>

// The class that _KpInitialize registers and Create uses by default.
inline constexpr const char* _KpDefaultClassName = "_KpWndCls";

// The window procedure of every framework class: routes each message of a
// linked window to its object's WndProc, and the rest to DefWindowProcA.
LRESULT CALLBACK _KpWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A window created by and linked to this object.
class _KpCustomWindow : public _KpWindow {
public:
    ~_KpCustomWindow() override = default;

    // The object's window procedure; the default is DefWindowProcA. During
    // creation hWnd is still null: use the `hWnd` argument.
    virtual LRESULT WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Destroys the object's earlier window, if any, and creates a new one at
    // (0, 0), 100 x 100, of `className` (null: "_KpWndCls"), linked to this
    // object. 1 when the window exists; 0 after showing the error box.
    virtual int Create(DWORD style, DWORD exStyle, const char* className, const char* title,
                       _KpWindow* parent, HMENU menu);
};

// Registers a class whose procedure is _KpWindowProc; `background` 0 means
// the window colour. Returns `className` itself, or null after showing the
// error box.
const char* _KpRegisterClass(const char* className, UINT style, const char* iconName,
                             const char* smallIconName, HBRUSH background);
