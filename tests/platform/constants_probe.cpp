// Prints every constant our Win32 declarations define, and the sizes and
// layouts of the structures, as "name value" lines. Built natively (our
// declarations) and by the Windows build (the real headers); the
// platform_constants_match test compares the two outputs, so a wrong value
// in our header shows. A name the real headers lack (the 32-bit-only GWL_
// indices on 64-bit Windows) is left out there and not compared.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include <kelpie/win32.h>

namespace {

template <typename T>
long long Value(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<long long>(reinterpret_cast<intptr_t>(value));
    else
        return static_cast<long long>(value);
}

void Print(const char* name, long long value) {
    std::printf("%s %lld\n", name, value);
}

}  // namespace

#define BRINDLE_SIZE(type) Print("sizeof " #type, static_cast<long long>(sizeof(type)))
#define BRINDLE_OFFSET(type, field) \
    Print("offsetof " #type "." #field, static_cast<long long>(offsetof(type, field)))

int main() {
#ifdef WM_NULL
    Print("WM_NULL", Value(WM_NULL));
#endif
#ifdef WM_CREATE
    Print("WM_CREATE", Value(WM_CREATE));
#endif
#ifdef WM_DESTROY
    Print("WM_DESTROY", Value(WM_DESTROY));
#endif
#ifdef WM_MOVE
    Print("WM_MOVE", Value(WM_MOVE));
#endif
#ifdef WM_SIZE
    Print("WM_SIZE", Value(WM_SIZE));
#endif
#ifdef WM_ACTIVATE
    Print("WM_ACTIVATE", Value(WM_ACTIVATE));
#endif
#ifdef WM_SETFOCUS
    Print("WM_SETFOCUS", Value(WM_SETFOCUS));
#endif
#ifdef WM_KILLFOCUS
    Print("WM_KILLFOCUS", Value(WM_KILLFOCUS));
#endif
#ifdef WM_ENABLE
    Print("WM_ENABLE", Value(WM_ENABLE));
#endif
#ifdef WM_SETTEXT
    Print("WM_SETTEXT", Value(WM_SETTEXT));
#endif
#ifdef WM_GETTEXT
    Print("WM_GETTEXT", Value(WM_GETTEXT));
#endif
#ifdef WM_GETTEXTLENGTH
    Print("WM_GETTEXTLENGTH", Value(WM_GETTEXTLENGTH));
#endif
#ifdef WM_PAINT
    Print("WM_PAINT", Value(WM_PAINT));
#endif
#ifdef WM_CLOSE
    Print("WM_CLOSE", Value(WM_CLOSE));
#endif
#ifdef WM_QUERYENDSESSION
    Print("WM_QUERYENDSESSION", Value(WM_QUERYENDSESSION));
#endif
#ifdef WM_QUIT
    Print("WM_QUIT", Value(WM_QUIT));
#endif
#ifdef WM_ERASEBKGND
    Print("WM_ERASEBKGND", Value(WM_ERASEBKGND));
#endif
#ifdef WM_SHOWWINDOW
    Print("WM_SHOWWINDOW", Value(WM_SHOWWINDOW));
#endif
#ifdef WM_ACTIVATEAPP
    Print("WM_ACTIVATEAPP", Value(WM_ACTIVATEAPP));
#endif
#ifdef WM_SETCURSOR
    Print("WM_SETCURSOR", Value(WM_SETCURSOR));
#endif
#ifdef WM_MOUSEACTIVATE
    Print("WM_MOUSEACTIVATE", Value(WM_MOUSEACTIVATE));
#endif
#ifdef WM_GETMINMAXINFO
    Print("WM_GETMINMAXINFO", Value(WM_GETMINMAXINFO));
#endif
#ifdef WM_WINDOWPOSCHANGING
    Print("WM_WINDOWPOSCHANGING", Value(WM_WINDOWPOSCHANGING));
#endif
#ifdef WM_WINDOWPOSCHANGED
    Print("WM_WINDOWPOSCHANGED", Value(WM_WINDOWPOSCHANGED));
#endif
#ifdef WM_STYLECHANGING
    Print("WM_STYLECHANGING", Value(WM_STYLECHANGING));
#endif
#ifdef WM_STYLECHANGED
    Print("WM_STYLECHANGED", Value(WM_STYLECHANGED));
#endif
#ifdef WM_GETICON
    Print("WM_GETICON", Value(WM_GETICON));
#endif
#ifdef WM_SETICON
    Print("WM_SETICON", Value(WM_SETICON));
#endif
#ifdef WM_NCCREATE
    Print("WM_NCCREATE", Value(WM_NCCREATE));
#endif
#ifdef WM_NCDESTROY
    Print("WM_NCDESTROY", Value(WM_NCDESTROY));
#endif
#ifdef WM_NCCALCSIZE
    Print("WM_NCCALCSIZE", Value(WM_NCCALCSIZE));
#endif
#ifdef WM_NCHITTEST
    Print("WM_NCHITTEST", Value(WM_NCHITTEST));
#endif
#ifdef WM_NCPAINT
    Print("WM_NCPAINT", Value(WM_NCPAINT));
#endif
#ifdef WM_NCACTIVATE
    Print("WM_NCACTIVATE", Value(WM_NCACTIVATE));
#endif
#ifdef WM_KEYFIRST
    Print("WM_KEYFIRST", Value(WM_KEYFIRST));
#endif
#ifdef WM_KEYDOWN
    Print("WM_KEYDOWN", Value(WM_KEYDOWN));
#endif
#ifdef WM_KEYUP
    Print("WM_KEYUP", Value(WM_KEYUP));
#endif
#ifdef WM_CHAR
    Print("WM_CHAR", Value(WM_CHAR));
#endif
#ifdef WM_DEADCHAR
    Print("WM_DEADCHAR", Value(WM_DEADCHAR));
#endif
#ifdef WM_SYSKEYDOWN
    Print("WM_SYSKEYDOWN", Value(WM_SYSKEYDOWN));
#endif
#ifdef WM_SYSKEYUP
    Print("WM_SYSKEYUP", Value(WM_SYSKEYUP));
#endif
#ifdef WM_SYSCHAR
    Print("WM_SYSCHAR", Value(WM_SYSCHAR));
#endif
#ifdef WM_SYSDEADCHAR
    Print("WM_SYSDEADCHAR", Value(WM_SYSDEADCHAR));
#endif
#ifdef WM_KEYLAST
    Print("WM_KEYLAST", Value(WM_KEYLAST));
#endif
#ifdef WM_COMMAND
    Print("WM_COMMAND", Value(WM_COMMAND));
#endif
#ifdef WM_SYSCOMMAND
    Print("WM_SYSCOMMAND", Value(WM_SYSCOMMAND));
#endif
#ifdef WM_TIMER
    Print("WM_TIMER", Value(WM_TIMER));
#endif
#ifdef WM_MOUSEFIRST
    Print("WM_MOUSEFIRST", Value(WM_MOUSEFIRST));
#endif
#ifdef WM_MOUSEMOVE
    Print("WM_MOUSEMOVE", Value(WM_MOUSEMOVE));
#endif
#ifdef WM_LBUTTONDOWN
    Print("WM_LBUTTONDOWN", Value(WM_LBUTTONDOWN));
#endif
#ifdef WM_LBUTTONUP
    Print("WM_LBUTTONUP", Value(WM_LBUTTONUP));
#endif
#ifdef WM_RBUTTONDOWN
    Print("WM_RBUTTONDOWN", Value(WM_RBUTTONDOWN));
#endif
#ifdef WM_RBUTTONUP
    Print("WM_RBUTTONUP", Value(WM_RBUTTONUP));
#endif
#ifdef WM_MOUSELAST
    Print("WM_MOUSELAST", Value(WM_MOUSELAST));
#endif
#ifdef WM_PARENTNOTIFY
    Print("WM_PARENTNOTIFY", Value(WM_PARENTNOTIFY));
#endif
#ifdef WM_CAPTURECHANGED
    Print("WM_CAPTURECHANGED", Value(WM_CAPTURECHANGED));
#endif
#ifdef WM_USER
    Print("WM_USER", Value(WM_USER));
#endif
#ifdef WM_APP
    Print("WM_APP", Value(WM_APP));
#endif
#ifdef SIZE_RESTORED
    Print("SIZE_RESTORED", Value(SIZE_RESTORED));
#endif
#ifdef SIZE_MINIMIZED
    Print("SIZE_MINIMIZED", Value(SIZE_MINIMIZED));
#endif
#ifdef SIZE_MAXIMIZED
    Print("SIZE_MAXIMIZED", Value(SIZE_MAXIMIZED));
#endif
#ifdef WA_INACTIVE
    Print("WA_INACTIVE", Value(WA_INACTIVE));
#endif
#ifdef WA_ACTIVE
    Print("WA_ACTIVE", Value(WA_ACTIVE));
#endif
#ifdef WA_CLICKACTIVE
    Print("WA_CLICKACTIVE", Value(WA_CLICKACTIVE));
#endif
#ifdef HTCLIENT
    Print("HTCLIENT", Value(HTCLIENT));
#endif
#ifdef WS_OVERLAPPED
    Print("WS_OVERLAPPED", Value(WS_OVERLAPPED));
#endif
#ifdef WS_POPUP
    Print("WS_POPUP", Value(WS_POPUP));
#endif
#ifdef WS_CHILD
    Print("WS_CHILD", Value(WS_CHILD));
#endif
#ifdef WS_MINIMIZE
    Print("WS_MINIMIZE", Value(WS_MINIMIZE));
#endif
#ifdef WS_VISIBLE
    Print("WS_VISIBLE", Value(WS_VISIBLE));
#endif
#ifdef WS_DISABLED
    Print("WS_DISABLED", Value(WS_DISABLED));
#endif
#ifdef WS_CLIPSIBLINGS
    Print("WS_CLIPSIBLINGS", Value(WS_CLIPSIBLINGS));
#endif
#ifdef WS_CLIPCHILDREN
    Print("WS_CLIPCHILDREN", Value(WS_CLIPCHILDREN));
#endif
#ifdef WS_MAXIMIZE
    Print("WS_MAXIMIZE", Value(WS_MAXIMIZE));
#endif
#ifdef WS_CAPTION
    Print("WS_CAPTION", Value(WS_CAPTION));
#endif
#ifdef WS_BORDER
    Print("WS_BORDER", Value(WS_BORDER));
#endif
#ifdef WS_DLGFRAME
    Print("WS_DLGFRAME", Value(WS_DLGFRAME));
#endif
#ifdef WS_VSCROLL
    Print("WS_VSCROLL", Value(WS_VSCROLL));
#endif
#ifdef WS_HSCROLL
    Print("WS_HSCROLL", Value(WS_HSCROLL));
#endif
#ifdef WS_SYSMENU
    Print("WS_SYSMENU", Value(WS_SYSMENU));
#endif
#ifdef WS_THICKFRAME
    Print("WS_THICKFRAME", Value(WS_THICKFRAME));
#endif
#ifdef WS_GROUP
    Print("WS_GROUP", Value(WS_GROUP));
#endif
#ifdef WS_TABSTOP
    Print("WS_TABSTOP", Value(WS_TABSTOP));
#endif
#ifdef WS_MINIMIZEBOX
    Print("WS_MINIMIZEBOX", Value(WS_MINIMIZEBOX));
#endif
#ifdef WS_MAXIMIZEBOX
    Print("WS_MAXIMIZEBOX", Value(WS_MAXIMIZEBOX));
#endif
#ifdef WS_TILED
    Print("WS_TILED", Value(WS_TILED));
#endif
#ifdef WS_ICONIC
    Print("WS_ICONIC", Value(WS_ICONIC));
#endif
#ifdef WS_SIZEBOX
    Print("WS_SIZEBOX", Value(WS_SIZEBOX));
#endif
#ifdef WS_CHILDWINDOW
    Print("WS_CHILDWINDOW", Value(WS_CHILDWINDOW));
#endif
#ifdef WS_OVERLAPPEDWINDOW
    Print("WS_OVERLAPPEDWINDOW", Value(WS_OVERLAPPEDWINDOW));
#endif
#ifdef WS_TILEDWINDOW
    Print("WS_TILEDWINDOW", Value(WS_TILEDWINDOW));
#endif
#ifdef WS_POPUPWINDOW
    Print("WS_POPUPWINDOW", Value(WS_POPUPWINDOW));
#endif
#ifdef WS_EX_DLGMODALFRAME
    Print("WS_EX_DLGMODALFRAME", Value(WS_EX_DLGMODALFRAME));
#endif
#ifdef WS_EX_NOPARENTNOTIFY
    Print("WS_EX_NOPARENTNOTIFY", Value(WS_EX_NOPARENTNOTIFY));
#endif
#ifdef WS_EX_TOPMOST
    Print("WS_EX_TOPMOST", Value(WS_EX_TOPMOST));
#endif
#ifdef WS_EX_ACCEPTFILES
    Print("WS_EX_ACCEPTFILES", Value(WS_EX_ACCEPTFILES));
#endif
#ifdef WS_EX_TRANSPARENT
    Print("WS_EX_TRANSPARENT", Value(WS_EX_TRANSPARENT));
#endif
#ifdef WS_EX_TOOLWINDOW
    Print("WS_EX_TOOLWINDOW", Value(WS_EX_TOOLWINDOW));
#endif
#ifdef WS_EX_WINDOWEDGE
    Print("WS_EX_WINDOWEDGE", Value(WS_EX_WINDOWEDGE));
#endif
#ifdef WS_EX_CLIENTEDGE
    Print("WS_EX_CLIENTEDGE", Value(WS_EX_CLIENTEDGE));
#endif
#ifdef WS_EX_CONTROLPARENT
    Print("WS_EX_CONTROLPARENT", Value(WS_EX_CONTROLPARENT));
#endif
#ifdef WS_EX_STATICEDGE
    Print("WS_EX_STATICEDGE", Value(WS_EX_STATICEDGE));
#endif
#ifdef WS_EX_APPWINDOW
    Print("WS_EX_APPWINDOW", Value(WS_EX_APPWINDOW));
#endif
#ifdef WS_EX_OVERLAPPEDWINDOW
    Print("WS_EX_OVERLAPPEDWINDOW", Value(WS_EX_OVERLAPPEDWINDOW));
#endif
#ifdef CW_USEDEFAULT
    Print("CW_USEDEFAULT", Value(CW_USEDEFAULT));
#endif
#ifdef SW_HIDE
    Print("SW_HIDE", Value(SW_HIDE));
#endif
#ifdef SW_SHOWNORMAL
    Print("SW_SHOWNORMAL", Value(SW_SHOWNORMAL));
#endif
#ifdef SW_NORMAL
    Print("SW_NORMAL", Value(SW_NORMAL));
#endif
#ifdef SW_SHOWMINIMIZED
    Print("SW_SHOWMINIMIZED", Value(SW_SHOWMINIMIZED));
#endif
#ifdef SW_SHOWMAXIMIZED
    Print("SW_SHOWMAXIMIZED", Value(SW_SHOWMAXIMIZED));
#endif
#ifdef SW_MAXIMIZE
    Print("SW_MAXIMIZE", Value(SW_MAXIMIZE));
#endif
#ifdef SW_SHOWNOACTIVATE
    Print("SW_SHOWNOACTIVATE", Value(SW_SHOWNOACTIVATE));
#endif
#ifdef SW_SHOW
    Print("SW_SHOW", Value(SW_SHOW));
#endif
#ifdef SW_MINIMIZE
    Print("SW_MINIMIZE", Value(SW_MINIMIZE));
#endif
#ifdef SW_SHOWMINNOACTIVE
    Print("SW_SHOWMINNOACTIVE", Value(SW_SHOWMINNOACTIVE));
#endif
#ifdef SW_SHOWNA
    Print("SW_SHOWNA", Value(SW_SHOWNA));
#endif
#ifdef SW_RESTORE
    Print("SW_RESTORE", Value(SW_RESTORE));
#endif
#ifdef SW_SHOWDEFAULT
    Print("SW_SHOWDEFAULT", Value(SW_SHOWDEFAULT));
#endif
#ifdef SW_FORCEMINIMIZE
    Print("SW_FORCEMINIMIZE", Value(SW_FORCEMINIMIZE));
#endif
#ifdef SW_MAX
    Print("SW_MAX", Value(SW_MAX));
#endif
#ifdef SWP_NOSIZE
    Print("SWP_NOSIZE", Value(SWP_NOSIZE));
#endif
#ifdef SWP_NOMOVE
    Print("SWP_NOMOVE", Value(SWP_NOMOVE));
#endif
#ifdef SWP_NOZORDER
    Print("SWP_NOZORDER", Value(SWP_NOZORDER));
#endif
#ifdef SWP_NOREDRAW
    Print("SWP_NOREDRAW", Value(SWP_NOREDRAW));
#endif
#ifdef SWP_NOACTIVATE
    Print("SWP_NOACTIVATE", Value(SWP_NOACTIVATE));
#endif
#ifdef SWP_FRAMECHANGED
    Print("SWP_FRAMECHANGED", Value(SWP_FRAMECHANGED));
#endif
#ifdef SWP_SHOWWINDOW
    Print("SWP_SHOWWINDOW", Value(SWP_SHOWWINDOW));
#endif
#ifdef SWP_HIDEWINDOW
    Print("SWP_HIDEWINDOW", Value(SWP_HIDEWINDOW));
#endif
#ifdef SWP_NOCOPYBITS
    Print("SWP_NOCOPYBITS", Value(SWP_NOCOPYBITS));
#endif
#ifdef SWP_NOOWNERZORDER
    Print("SWP_NOOWNERZORDER", Value(SWP_NOOWNERZORDER));
#endif
#ifdef SWP_NOSENDCHANGING
    Print("SWP_NOSENDCHANGING", Value(SWP_NOSENDCHANGING));
#endif
#ifdef SWP_DRAWFRAME
    Print("SWP_DRAWFRAME", Value(SWP_DRAWFRAME));
#endif
#ifdef SWP_NOREPOSITION
    Print("SWP_NOREPOSITION", Value(SWP_NOREPOSITION));
#endif
#ifdef SWP_DEFERERASE
    Print("SWP_DEFERERASE", Value(SWP_DEFERERASE));
#endif
#ifdef SWP_ASYNCWINDOWPOS
    Print("SWP_ASYNCWINDOWPOS", Value(SWP_ASYNCWINDOWPOS));
#endif
#ifdef HWND_TOP
    Print("HWND_TOP", Value(HWND_TOP));
#endif
#ifdef HWND_BOTTOM
    Print("HWND_BOTTOM", Value(HWND_BOTTOM));
#endif
#ifdef HWND_TOPMOST
    Print("HWND_TOPMOST", Value(HWND_TOPMOST));
#endif
#ifdef HWND_NOTOPMOST
    Print("HWND_NOTOPMOST", Value(HWND_NOTOPMOST));
#endif
#ifdef HWND_MESSAGE
    Print("HWND_MESSAGE", Value(HWND_MESSAGE));
#endif
#ifdef HWND_DESKTOP
    Print("HWND_DESKTOP", Value(HWND_DESKTOP));
#endif
#ifdef HWND_BROADCAST
    Print("HWND_BROADCAST", Value(HWND_BROADCAST));
#endif
#ifdef SM_CXSCREEN
    Print("SM_CXSCREEN", Value(SM_CXSCREEN));
#endif
#ifdef SM_CYSCREEN
    Print("SM_CYSCREEN", Value(SM_CYSCREEN));
#endif
#ifdef SM_CXVSCROLL
    Print("SM_CXVSCROLL", Value(SM_CXVSCROLL));
#endif
#ifdef SM_CYHSCROLL
    Print("SM_CYHSCROLL", Value(SM_CYHSCROLL));
#endif
#ifdef SM_CYCAPTION
    Print("SM_CYCAPTION", Value(SM_CYCAPTION));
#endif
#ifdef SM_CXBORDER
    Print("SM_CXBORDER", Value(SM_CXBORDER));
#endif
#ifdef SM_CYBORDER
    Print("SM_CYBORDER", Value(SM_CYBORDER));
#endif
#ifdef SM_CXDLGFRAME
    Print("SM_CXDLGFRAME", Value(SM_CXDLGFRAME));
#endif
#ifdef SM_CYDLGFRAME
    Print("SM_CYDLGFRAME", Value(SM_CYDLGFRAME));
#endif
#ifdef SM_CYVTHUMB
    Print("SM_CYVTHUMB", Value(SM_CYVTHUMB));
#endif
#ifdef SM_CXHTHUMB
    Print("SM_CXHTHUMB", Value(SM_CXHTHUMB));
#endif
#ifdef SM_CXICON
    Print("SM_CXICON", Value(SM_CXICON));
#endif
#ifdef SM_CYICON
    Print("SM_CYICON", Value(SM_CYICON));
#endif
#ifdef SM_CXCURSOR
    Print("SM_CXCURSOR", Value(SM_CXCURSOR));
#endif
#ifdef SM_CYCURSOR
    Print("SM_CYCURSOR", Value(SM_CYCURSOR));
#endif
#ifdef SM_CYMENU
    Print("SM_CYMENU", Value(SM_CYMENU));
#endif
#ifdef SM_CXFULLSCREEN
    Print("SM_CXFULLSCREEN", Value(SM_CXFULLSCREEN));
#endif
#ifdef SM_CYFULLSCREEN
    Print("SM_CYFULLSCREEN", Value(SM_CYFULLSCREEN));
#endif
#ifdef SM_CYKANJIWINDOW
    Print("SM_CYKANJIWINDOW", Value(SM_CYKANJIWINDOW));
#endif
#ifdef SM_MOUSEPRESENT
    Print("SM_MOUSEPRESENT", Value(SM_MOUSEPRESENT));
#endif
#ifdef SM_CYVSCROLL
    Print("SM_CYVSCROLL", Value(SM_CYVSCROLL));
#endif
#ifdef SM_CXHSCROLL
    Print("SM_CXHSCROLL", Value(SM_CXHSCROLL));
#endif
#ifdef SM_DEBUG
    Print("SM_DEBUG", Value(SM_DEBUG));
#endif
#ifdef SM_SWAPBUTTON
    Print("SM_SWAPBUTTON", Value(SM_SWAPBUTTON));
#endif
#ifdef SM_CXMIN
    Print("SM_CXMIN", Value(SM_CXMIN));
#endif
#ifdef SM_CYMIN
    Print("SM_CYMIN", Value(SM_CYMIN));
#endif
#ifdef SM_CXSIZE
    Print("SM_CXSIZE", Value(SM_CXSIZE));
#endif
#ifdef SM_CYSIZE
    Print("SM_CYSIZE", Value(SM_CYSIZE));
#endif
#ifdef SM_CXFRAME
    Print("SM_CXFRAME", Value(SM_CXFRAME));
#endif
#ifdef SM_CYFRAME
    Print("SM_CYFRAME", Value(SM_CYFRAME));
#endif
#ifdef SM_CXMINTRACK
    Print("SM_CXMINTRACK", Value(SM_CXMINTRACK));
#endif
#ifdef SM_CYMINTRACK
    Print("SM_CYMINTRACK", Value(SM_CYMINTRACK));
#endif
#ifdef SM_CXDOUBLECLK
    Print("SM_CXDOUBLECLK", Value(SM_CXDOUBLECLK));
#endif
#ifdef SM_CYDOUBLECLK
    Print("SM_CYDOUBLECLK", Value(SM_CYDOUBLECLK));
#endif
#ifdef SM_CXFIXEDFRAME
    Print("SM_CXFIXEDFRAME", Value(SM_CXFIXEDFRAME));
#endif
#ifdef SM_CYFIXEDFRAME
    Print("SM_CYFIXEDFRAME", Value(SM_CYFIXEDFRAME));
#endif
#ifdef SM_CXSIZEFRAME
    Print("SM_CXSIZEFRAME", Value(SM_CXSIZEFRAME));
#endif
#ifdef SM_CYSIZEFRAME
    Print("SM_CYSIZEFRAME", Value(SM_CYSIZEFRAME));
#endif
#ifdef SM_CXEDGE
    Print("SM_CXEDGE", Value(SM_CXEDGE));
#endif
#ifdef SM_CYEDGE
    Print("SM_CYEDGE", Value(SM_CYEDGE));
#endif
#ifdef SM_CXSMICON
    Print("SM_CXSMICON", Value(SM_CXSMICON));
#endif
#ifdef SM_CYSMICON
    Print("SM_CYSMICON", Value(SM_CYSMICON));
#endif
#ifdef SM_CYSMCAPTION
    Print("SM_CYSMCAPTION", Value(SM_CYSMCAPTION));
#endif
#ifdef SM_CXMAXTRACK
    Print("SM_CXMAXTRACK", Value(SM_CXMAXTRACK));
#endif
#ifdef SM_CYMAXTRACK
    Print("SM_CYMAXTRACK", Value(SM_CYMAXTRACK));
#endif
#ifdef SM_CXMAXIMIZED
    Print("SM_CXMAXIMIZED", Value(SM_CXMAXIMIZED));
#endif
#ifdef SM_CYMAXIMIZED
    Print("SM_CYMAXIMIZED", Value(SM_CYMAXIMIZED));
#endif
#ifdef SM_XVIRTUALSCREEN
    Print("SM_XVIRTUALSCREEN", Value(SM_XVIRTUALSCREEN));
#endif
#ifdef SM_YVIRTUALSCREEN
    Print("SM_YVIRTUALSCREEN", Value(SM_YVIRTUALSCREEN));
#endif
#ifdef SM_CXVIRTUALSCREEN
    Print("SM_CXVIRTUALSCREEN", Value(SM_CXVIRTUALSCREEN));
#endif
#ifdef SM_CYVIRTUALSCREEN
    Print("SM_CYVIRTUALSCREEN", Value(SM_CYVIRTUALSCREEN));
#endif
#ifdef SM_CMONITORS
    Print("SM_CMONITORS", Value(SM_CMONITORS));
#endif
#ifdef SM_CXPADDEDBORDER
    Print("SM_CXPADDEDBORDER", Value(SM_CXPADDEDBORDER));
#endif
#ifdef GWL_WNDPROC
    Print("GWL_WNDPROC", Value(GWL_WNDPROC));
#endif
#ifdef GWL_HINSTANCE
    Print("GWL_HINSTANCE", Value(GWL_HINSTANCE));
#endif
#ifdef GWL_HWNDPARENT
    Print("GWL_HWNDPARENT", Value(GWL_HWNDPARENT));
#endif
#ifdef GWL_ID
    Print("GWL_ID", Value(GWL_ID));
#endif
#ifdef GWL_STYLE
    Print("GWL_STYLE", Value(GWL_STYLE));
#endif
#ifdef GWL_EXSTYLE
    Print("GWL_EXSTYLE", Value(GWL_EXSTYLE));
#endif
#ifdef GWL_USERDATA
    Print("GWL_USERDATA", Value(GWL_USERDATA));
#endif
#ifdef GWLP_WNDPROC
    Print("GWLP_WNDPROC", Value(GWLP_WNDPROC));
#endif
#ifdef GWLP_HINSTANCE
    Print("GWLP_HINSTANCE", Value(GWLP_HINSTANCE));
#endif
#ifdef GWLP_HWNDPARENT
    Print("GWLP_HWNDPARENT", Value(GWLP_HWNDPARENT));
#endif
#ifdef GWLP_ID
    Print("GWLP_ID", Value(GWLP_ID));
#endif
#ifdef GWLP_USERDATA
    Print("GWLP_USERDATA", Value(GWLP_USERDATA));
#endif
#ifdef PM_NOREMOVE
    Print("PM_NOREMOVE", Value(PM_NOREMOVE));
#endif
#ifdef PM_REMOVE
    Print("PM_REMOVE", Value(PM_REMOVE));
#endif
#ifdef PM_NOYIELD
    Print("PM_NOYIELD", Value(PM_NOYIELD));
#endif
#ifdef MB_OK
    Print("MB_OK", Value(MB_OK));
#endif
#ifdef MB_OKCANCEL
    Print("MB_OKCANCEL", Value(MB_OKCANCEL));
#endif
#ifdef MB_ABORTRETRYIGNORE
    Print("MB_ABORTRETRYIGNORE", Value(MB_ABORTRETRYIGNORE));
#endif
#ifdef MB_YESNOCANCEL
    Print("MB_YESNOCANCEL", Value(MB_YESNOCANCEL));
#endif
#ifdef MB_YESNO
    Print("MB_YESNO", Value(MB_YESNO));
#endif
#ifdef MB_RETRYCANCEL
    Print("MB_RETRYCANCEL", Value(MB_RETRYCANCEL));
#endif
#ifdef MB_CANCELTRYCONTINUE
    Print("MB_CANCELTRYCONTINUE", Value(MB_CANCELTRYCONTINUE));
#endif
#ifdef MB_ICONHAND
    Print("MB_ICONHAND", Value(MB_ICONHAND));
#endif
#ifdef MB_ICONQUESTION
    Print("MB_ICONQUESTION", Value(MB_ICONQUESTION));
#endif
#ifdef MB_ICONEXCLAMATION
    Print("MB_ICONEXCLAMATION", Value(MB_ICONEXCLAMATION));
#endif
#ifdef MB_ICONASTERISK
    Print("MB_ICONASTERISK", Value(MB_ICONASTERISK));
#endif
#ifdef MB_ICONERROR
    Print("MB_ICONERROR", Value(MB_ICONERROR));
#endif
#ifdef MB_ICONSTOP
    Print("MB_ICONSTOP", Value(MB_ICONSTOP));
#endif
#ifdef MB_ICONWARNING
    Print("MB_ICONWARNING", Value(MB_ICONWARNING));
#endif
#ifdef MB_ICONINFORMATION
    Print("MB_ICONINFORMATION", Value(MB_ICONINFORMATION));
#endif
#ifdef MB_DEFBUTTON1
    Print("MB_DEFBUTTON1", Value(MB_DEFBUTTON1));
#endif
#ifdef MB_DEFBUTTON2
    Print("MB_DEFBUTTON2", Value(MB_DEFBUTTON2));
#endif
#ifdef MB_DEFBUTTON3
    Print("MB_DEFBUTTON3", Value(MB_DEFBUTTON3));
#endif
#ifdef MB_DEFBUTTON4
    Print("MB_DEFBUTTON4", Value(MB_DEFBUTTON4));
#endif
#ifdef MB_APPLMODAL
    Print("MB_APPLMODAL", Value(MB_APPLMODAL));
#endif
#ifdef MB_SYSTEMMODAL
    Print("MB_SYSTEMMODAL", Value(MB_SYSTEMMODAL));
#endif
#ifdef MB_TASKMODAL
    Print("MB_TASKMODAL", Value(MB_TASKMODAL));
#endif
#ifdef MB_SETFOREGROUND
    Print("MB_SETFOREGROUND", Value(MB_SETFOREGROUND));
#endif
#ifdef MB_TOPMOST
    Print("MB_TOPMOST", Value(MB_TOPMOST));
#endif
#ifdef MB_TYPEMASK
    Print("MB_TYPEMASK", Value(MB_TYPEMASK));
#endif
#ifdef MB_ICONMASK
    Print("MB_ICONMASK", Value(MB_ICONMASK));
#endif
#ifdef MB_DEFMASK
    Print("MB_DEFMASK", Value(MB_DEFMASK));
#endif
#ifdef MB_MODEMASK
    Print("MB_MODEMASK", Value(MB_MODEMASK));
#endif
#ifdef IDOK
    Print("IDOK", Value(IDOK));
#endif
#ifdef IDCANCEL
    Print("IDCANCEL", Value(IDCANCEL));
#endif
#ifdef IDABORT
    Print("IDABORT", Value(IDABORT));
#endif
#ifdef IDRETRY
    Print("IDRETRY", Value(IDRETRY));
#endif
#ifdef IDIGNORE
    Print("IDIGNORE", Value(IDIGNORE));
#endif
#ifdef IDYES
    Print("IDYES", Value(IDYES));
#endif
#ifdef IDNO
    Print("IDNO", Value(IDNO));
#endif
#ifdef IDCLOSE
    Print("IDCLOSE", Value(IDCLOSE));
#endif
#ifdef IDHELP
    Print("IDHELP", Value(IDHELP));
#endif
#ifdef IDTRYAGAIN
    Print("IDTRYAGAIN", Value(IDTRYAGAIN));
#endif
#ifdef IDCONTINUE
    Print("IDCONTINUE", Value(IDCONTINUE));
#endif
#ifdef CS_VREDRAW
    Print("CS_VREDRAW", Value(CS_VREDRAW));
#endif
#ifdef CS_HREDRAW
    Print("CS_HREDRAW", Value(CS_HREDRAW));
#endif
#ifdef CS_DBLCLKS
    Print("CS_DBLCLKS", Value(CS_DBLCLKS));
#endif
#ifdef CS_OWNDC
    Print("CS_OWNDC", Value(CS_OWNDC));
#endif
#ifdef CS_CLASSDC
    Print("CS_CLASSDC", Value(CS_CLASSDC));
#endif
#ifdef CS_PARENTDC
    Print("CS_PARENTDC", Value(CS_PARENTDC));
#endif
#ifdef CS_NOCLOSE
    Print("CS_NOCLOSE", Value(CS_NOCLOSE));
#endif
#ifdef CS_SAVEBITS
    Print("CS_SAVEBITS", Value(CS_SAVEBITS));
#endif
#ifdef CS_GLOBALCLASS
    Print("CS_GLOBALCLASS", Value(CS_GLOBALCLASS));
#endif
#ifdef COLOR_BACKGROUND
    Print("COLOR_BACKGROUND", Value(COLOR_BACKGROUND));
#endif
#ifdef COLOR_WINDOW
    Print("COLOR_WINDOW", Value(COLOR_WINDOW));
#endif
#ifdef COLOR_WINDOWTEXT
    Print("COLOR_WINDOWTEXT", Value(COLOR_WINDOWTEXT));
#endif
#ifdef COLOR_BTNFACE
    Print("COLOR_BTNFACE", Value(COLOR_BTNFACE));
#endif
#ifdef IDI_APPLICATION
    Print("IDI_APPLICATION", Value(IDI_APPLICATION));
#endif
#ifdef IDI_HAND
    Print("IDI_HAND", Value(IDI_HAND));
#endif
#ifdef IDI_QUESTION
    Print("IDI_QUESTION", Value(IDI_QUESTION));
#endif
#ifdef IDI_EXCLAMATION
    Print("IDI_EXCLAMATION", Value(IDI_EXCLAMATION));
#endif
#ifdef IDI_ASTERISK
    Print("IDI_ASTERISK", Value(IDI_ASTERISK));
#endif
#ifdef IDI_WINLOGO
    Print("IDI_WINLOGO", Value(IDI_WINLOGO));
#endif
#ifdef IDI_WARNING
    Print("IDI_WARNING", Value(IDI_WARNING));
#endif
#ifdef IDI_ERROR
    Print("IDI_ERROR", Value(IDI_ERROR));
#endif
#ifdef IDI_INFORMATION
    Print("IDI_INFORMATION", Value(IDI_INFORMATION));
#endif
#ifdef IDC_ARROW
    Print("IDC_ARROW", Value(IDC_ARROW));
#endif
#ifdef IDC_IBEAM
    Print("IDC_IBEAM", Value(IDC_IBEAM));
#endif
#ifdef IDC_WAIT
    Print("IDC_WAIT", Value(IDC_WAIT));
#endif
#ifdef IDC_CROSS
    Print("IDC_CROSS", Value(IDC_CROSS));
#endif
#ifdef IDC_UPARROW
    Print("IDC_UPARROW", Value(IDC_UPARROW));
#endif
#ifdef IDC_SIZENWSE
    Print("IDC_SIZENWSE", Value(IDC_SIZENWSE));
#endif
#ifdef IDC_SIZENESW
    Print("IDC_SIZENESW", Value(IDC_SIZENESW));
#endif
#ifdef IDC_SIZEWE
    Print("IDC_SIZEWE", Value(IDC_SIZEWE));
#endif
#ifdef IDC_SIZENS
    Print("IDC_SIZENS", Value(IDC_SIZENS));
#endif
#ifdef IDC_SIZEALL
    Print("IDC_SIZEALL", Value(IDC_SIZEALL));
#endif
#ifdef IDC_NO
    Print("IDC_NO", Value(IDC_NO));
#endif
#ifdef IDC_HAND
    Print("IDC_HAND", Value(IDC_HAND));
#endif
#ifdef IDC_APPSTARTING
    Print("IDC_APPSTARTING", Value(IDC_APPSTARTING));
#endif
#ifdef IDC_HELP
    Print("IDC_HELP", Value(IDC_HELP));
#endif
#ifdef SRCCOPY
    Print("SRCCOPY", Value(SRCCOPY));
#endif
#ifdef SRCPAINT
    Print("SRCPAINT", Value(SRCPAINT));
#endif
#ifdef SRCAND
    Print("SRCAND", Value(SRCAND));
#endif
#ifdef SRCINVERT
    Print("SRCINVERT", Value(SRCINVERT));
#endif
#ifdef SRCERASE
    Print("SRCERASE", Value(SRCERASE));
#endif
#ifdef NOTSRCCOPY
    Print("NOTSRCCOPY", Value(NOTSRCCOPY));
#endif
#ifdef NOTSRCERASE
    Print("NOTSRCERASE", Value(NOTSRCERASE));
#endif
#ifdef DSTINVERT
    Print("DSTINVERT", Value(DSTINVERT));
#endif
#ifdef BLACKNESS
    Print("BLACKNESS", Value(BLACKNESS));
#endif
#ifdef WHITENESS
    Print("WHITENESS", Value(WHITENESS));
#endif
#ifdef FORMAT_MESSAGE_ALLOCATE_BUFFER
    Print("FORMAT_MESSAGE_ALLOCATE_BUFFER", Value(FORMAT_MESSAGE_ALLOCATE_BUFFER));
#endif
#ifdef FORMAT_MESSAGE_IGNORE_INSERTS
    Print("FORMAT_MESSAGE_IGNORE_INSERTS", Value(FORMAT_MESSAGE_IGNORE_INSERTS));
#endif
#ifdef FORMAT_MESSAGE_FROM_STRING
    Print("FORMAT_MESSAGE_FROM_STRING", Value(FORMAT_MESSAGE_FROM_STRING));
#endif
#ifdef FORMAT_MESSAGE_FROM_HMODULE
    Print("FORMAT_MESSAGE_FROM_HMODULE", Value(FORMAT_MESSAGE_FROM_HMODULE));
#endif
#ifdef FORMAT_MESSAGE_FROM_SYSTEM
    Print("FORMAT_MESSAGE_FROM_SYSTEM", Value(FORMAT_MESSAGE_FROM_SYSTEM));
#endif
#ifdef FORMAT_MESSAGE_ARGUMENT_ARRAY
    Print("FORMAT_MESSAGE_ARGUMENT_ARRAY", Value(FORMAT_MESSAGE_ARGUMENT_ARRAY));
#endif
#ifdef FORMAT_MESSAGE_MAX_WIDTH_MASK
    Print("FORMAT_MESSAGE_MAX_WIDTH_MASK", Value(FORMAT_MESSAGE_MAX_WIDTH_MASK));
#endif
#ifdef LANG_NEUTRAL
    Print("LANG_NEUTRAL", Value(LANG_NEUTRAL));
#endif
#ifdef LANG_ENGLISH
    Print("LANG_ENGLISH", Value(LANG_ENGLISH));
#endif
#ifdef SUBLANG_NEUTRAL
    Print("SUBLANG_NEUTRAL", Value(SUBLANG_NEUTRAL));
#endif
#ifdef SUBLANG_DEFAULT
    Print("SUBLANG_DEFAULT", Value(SUBLANG_DEFAULT));
#endif
#ifdef SUBLANG_SYS_DEFAULT
    Print("SUBLANG_SYS_DEFAULT", Value(SUBLANG_SYS_DEFAULT));
#endif
#ifdef SUBLANG_ENGLISH_US
    Print("SUBLANG_ENGLISH_US", Value(SUBLANG_ENGLISH_US));
#endif
#ifdef LANG_USER_DEFAULT
    Print("LANG_USER_DEFAULT", Value(LANG_USER_DEFAULT));
#endif
#ifdef LANG_SYSTEM_DEFAULT
    Print("LANG_SYSTEM_DEFAULT", Value(LANG_SYSTEM_DEFAULT));
#endif
#ifdef LMEM_FIXED
    Print("LMEM_FIXED", Value(LMEM_FIXED));
#endif
#ifdef LMEM_ZEROINIT
    Print("LMEM_ZEROINIT", Value(LMEM_ZEROINIT));
#endif
#ifdef LPTR
    Print("LPTR", Value(LPTR));
#endif
#ifdef ICC_LISTVIEW_CLASSES
    Print("ICC_LISTVIEW_CLASSES", Value(ICC_LISTVIEW_CLASSES));
#endif
#ifdef ICC_TREEVIEW_CLASSES
    Print("ICC_TREEVIEW_CLASSES", Value(ICC_TREEVIEW_CLASSES));
#endif
#ifdef ICC_BAR_CLASSES
    Print("ICC_BAR_CLASSES", Value(ICC_BAR_CLASSES));
#endif
#ifdef ICC_TAB_CLASSES
    Print("ICC_TAB_CLASSES", Value(ICC_TAB_CLASSES));
#endif
#ifdef ICC_UPDOWN_CLASS
    Print("ICC_UPDOWN_CLASS", Value(ICC_UPDOWN_CLASS));
#endif
#ifdef ICC_PROGRESS_CLASS
    Print("ICC_PROGRESS_CLASS", Value(ICC_PROGRESS_CLASS));
#endif
#ifdef ICC_HOTKEY_CLASS
    Print("ICC_HOTKEY_CLASS", Value(ICC_HOTKEY_CLASS));
#endif
#ifdef ICC_ANIMATE_CLASS
    Print("ICC_ANIMATE_CLASS", Value(ICC_ANIMATE_CLASS));
#endif
#ifdef ICC_WIN95_CLASSES
    Print("ICC_WIN95_CLASSES", Value(ICC_WIN95_CLASSES));
#endif
#ifdef ICC_DATE_CLASSES
    Print("ICC_DATE_CLASSES", Value(ICC_DATE_CLASSES));
#endif
#ifdef ICC_USEREX_CLASSES
    Print("ICC_USEREX_CLASSES", Value(ICC_USEREX_CLASSES));
#endif
#ifdef ICC_COOL_CLASSES
    Print("ICC_COOL_CLASSES", Value(ICC_COOL_CLASSES));
#endif
#ifdef ICC_INTERNET_CLASSES
    Print("ICC_INTERNET_CLASSES", Value(ICC_INTERNET_CLASSES));
#endif
#ifdef ICC_PAGESCROLLER_CLASS
    Print("ICC_PAGESCROLLER_CLASS", Value(ICC_PAGESCROLLER_CLASS));
#endif
#ifdef ICC_NATIVEFNTCTL_CLASS
    Print("ICC_NATIVEFNTCTL_CLASS", Value(ICC_NATIVEFNTCTL_CLASS));
#endif
#ifdef ICC_STANDARD_CLASSES
    Print("ICC_STANDARD_CLASSES", Value(ICC_STANDARD_CLASSES));
#endif
#ifdef ICC_LINK_CLASS
    Print("ICC_LINK_CLASS", Value(ICC_LINK_CLASS));
#endif
#ifdef SC_SIZE
    Print("SC_SIZE", Value(SC_SIZE));
#endif
#ifdef SC_MOVE
    Print("SC_MOVE", Value(SC_MOVE));
#endif
#ifdef SC_MINIMIZE
    Print("SC_MINIMIZE", Value(SC_MINIMIZE));
#endif
#ifdef SC_MAXIMIZE
    Print("SC_MAXIMIZE", Value(SC_MAXIMIZE));
#endif
#ifdef SC_NEXTWINDOW
    Print("SC_NEXTWINDOW", Value(SC_NEXTWINDOW));
#endif
#ifdef SC_PREVWINDOW
    Print("SC_PREVWINDOW", Value(SC_PREVWINDOW));
#endif
#ifdef SC_CLOSE
    Print("SC_CLOSE", Value(SC_CLOSE));
#endif
#ifdef SC_VSCROLL
    Print("SC_VSCROLL", Value(SC_VSCROLL));
#endif
#ifdef SC_HSCROLL
    Print("SC_HSCROLL", Value(SC_HSCROLL));
#endif
#ifdef SC_MOUSEMENU
    Print("SC_MOUSEMENU", Value(SC_MOUSEMENU));
#endif
#ifdef SC_KEYMENU
    Print("SC_KEYMENU", Value(SC_KEYMENU));
#endif
#ifdef SC_RESTORE
    Print("SC_RESTORE", Value(SC_RESTORE));
#endif
#ifdef SC_TASKLIST
    Print("SC_TASKLIST", Value(SC_TASKLIST));
#endif
#ifdef SC_SCREENSAVE
    Print("SC_SCREENSAVE", Value(SC_SCREENSAVE));
#endif
#ifdef VK_LBUTTON
    Print("VK_LBUTTON", Value(VK_LBUTTON));
#endif
#ifdef VK_RBUTTON
    Print("VK_RBUTTON", Value(VK_RBUTTON));
#endif
#ifdef VK_CANCEL
    Print("VK_CANCEL", Value(VK_CANCEL));
#endif
#ifdef VK_MBUTTON
    Print("VK_MBUTTON", Value(VK_MBUTTON));
#endif
#ifdef VK_BACK
    Print("VK_BACK", Value(VK_BACK));
#endif
#ifdef VK_TAB
    Print("VK_TAB", Value(VK_TAB));
#endif
#ifdef VK_CLEAR
    Print("VK_CLEAR", Value(VK_CLEAR));
#endif
#ifdef VK_RETURN
    Print("VK_RETURN", Value(VK_RETURN));
#endif
#ifdef VK_SHIFT
    Print("VK_SHIFT", Value(VK_SHIFT));
#endif
#ifdef VK_CONTROL
    Print("VK_CONTROL", Value(VK_CONTROL));
#endif
#ifdef VK_MENU
    Print("VK_MENU", Value(VK_MENU));
#endif
#ifdef VK_PAUSE
    Print("VK_PAUSE", Value(VK_PAUSE));
#endif
#ifdef VK_CAPITAL
    Print("VK_CAPITAL", Value(VK_CAPITAL));
#endif
#ifdef VK_ESCAPE
    Print("VK_ESCAPE", Value(VK_ESCAPE));
#endif
#ifdef VK_SPACE
    Print("VK_SPACE", Value(VK_SPACE));
#endif
#ifdef VK_PRIOR
    Print("VK_PRIOR", Value(VK_PRIOR));
#endif
#ifdef VK_NEXT
    Print("VK_NEXT", Value(VK_NEXT));
#endif
#ifdef VK_END
    Print("VK_END", Value(VK_END));
#endif
#ifdef VK_HOME
    Print("VK_HOME", Value(VK_HOME));
#endif
#ifdef VK_LEFT
    Print("VK_LEFT", Value(VK_LEFT));
#endif
#ifdef VK_UP
    Print("VK_UP", Value(VK_UP));
#endif
#ifdef VK_RIGHT
    Print("VK_RIGHT", Value(VK_RIGHT));
#endif
#ifdef VK_DOWN
    Print("VK_DOWN", Value(VK_DOWN));
#endif
#ifdef VK_SELECT
    Print("VK_SELECT", Value(VK_SELECT));
#endif
#ifdef VK_PRINT
    Print("VK_PRINT", Value(VK_PRINT));
#endif
#ifdef VK_EXECUTE
    Print("VK_EXECUTE", Value(VK_EXECUTE));
#endif
#ifdef VK_SNAPSHOT
    Print("VK_SNAPSHOT", Value(VK_SNAPSHOT));
#endif
#ifdef VK_INSERT
    Print("VK_INSERT", Value(VK_INSERT));
#endif
#ifdef VK_DELETE
    Print("VK_DELETE", Value(VK_DELETE));
#endif
#ifdef VK_HELP
    Print("VK_HELP", Value(VK_HELP));
#endif
#ifdef VK_LWIN
    Print("VK_LWIN", Value(VK_LWIN));
#endif
#ifdef VK_RWIN
    Print("VK_RWIN", Value(VK_RWIN));
#endif
#ifdef VK_APPS
    Print("VK_APPS", Value(VK_APPS));
#endif
#ifdef VK_NUMPAD0
    Print("VK_NUMPAD0", Value(VK_NUMPAD0));
#endif
#ifdef VK_NUMPAD1
    Print("VK_NUMPAD1", Value(VK_NUMPAD1));
#endif
#ifdef VK_NUMPAD2
    Print("VK_NUMPAD2", Value(VK_NUMPAD2));
#endif
#ifdef VK_NUMPAD3
    Print("VK_NUMPAD3", Value(VK_NUMPAD3));
#endif
#ifdef VK_NUMPAD4
    Print("VK_NUMPAD4", Value(VK_NUMPAD4));
#endif
#ifdef VK_NUMPAD5
    Print("VK_NUMPAD5", Value(VK_NUMPAD5));
#endif
#ifdef VK_NUMPAD6
    Print("VK_NUMPAD6", Value(VK_NUMPAD6));
#endif
#ifdef VK_NUMPAD7
    Print("VK_NUMPAD7", Value(VK_NUMPAD7));
#endif
#ifdef VK_NUMPAD8
    Print("VK_NUMPAD8", Value(VK_NUMPAD8));
#endif
#ifdef VK_NUMPAD9
    Print("VK_NUMPAD9", Value(VK_NUMPAD9));
#endif
#ifdef VK_MULTIPLY
    Print("VK_MULTIPLY", Value(VK_MULTIPLY));
#endif
#ifdef VK_ADD
    Print("VK_ADD", Value(VK_ADD));
#endif
#ifdef VK_SEPARATOR
    Print("VK_SEPARATOR", Value(VK_SEPARATOR));
#endif
#ifdef VK_SUBTRACT
    Print("VK_SUBTRACT", Value(VK_SUBTRACT));
#endif
#ifdef VK_DECIMAL
    Print("VK_DECIMAL", Value(VK_DECIMAL));
#endif
#ifdef VK_DIVIDE
    Print("VK_DIVIDE", Value(VK_DIVIDE));
#endif
#ifdef VK_F1
    Print("VK_F1", Value(VK_F1));
#endif
#ifdef VK_F2
    Print("VK_F2", Value(VK_F2));
#endif
#ifdef VK_F3
    Print("VK_F3", Value(VK_F3));
#endif
#ifdef VK_F4
    Print("VK_F4", Value(VK_F4));
#endif
#ifdef VK_F5
    Print("VK_F5", Value(VK_F5));
#endif
#ifdef VK_F6
    Print("VK_F6", Value(VK_F6));
#endif
#ifdef VK_F7
    Print("VK_F7", Value(VK_F7));
#endif
#ifdef VK_F8
    Print("VK_F8", Value(VK_F8));
#endif
#ifdef VK_F9
    Print("VK_F9", Value(VK_F9));
#endif
#ifdef VK_F10
    Print("VK_F10", Value(VK_F10));
#endif
#ifdef VK_F11
    Print("VK_F11", Value(VK_F11));
#endif
#ifdef VK_F12
    Print("VK_F12", Value(VK_F12));
#endif
#ifdef VK_NUMLOCK
    Print("VK_NUMLOCK", Value(VK_NUMLOCK));
#endif
#ifdef VK_SCROLL
    Print("VK_SCROLL", Value(VK_SCROLL));
#endif
#ifdef VK_LSHIFT
    Print("VK_LSHIFT", Value(VK_LSHIFT));
#endif
#ifdef VK_RSHIFT
    Print("VK_RSHIFT", Value(VK_RSHIFT));
#endif
#ifdef VK_LCONTROL
    Print("VK_LCONTROL", Value(VK_LCONTROL));
#endif
#ifdef VK_RCONTROL
    Print("VK_RCONTROL", Value(VK_RCONTROL));
#endif
#ifdef VK_LMENU
    Print("VK_LMENU", Value(VK_LMENU));
#endif
#ifdef VK_RMENU
    Print("VK_RMENU", Value(VK_RMENU));
#endif
#ifdef FVIRTKEY
    Print("FVIRTKEY", Value(FVIRTKEY));
#endif
#ifdef FNOINVERT
    Print("FNOINVERT", Value(FNOINVERT));
#endif
#ifdef FSHIFT
    Print("FSHIFT", Value(FSHIFT));
#endif
#ifdef FCONTROL
    Print("FCONTROL", Value(FCONTROL));
#endif
#ifdef FALT
    Print("FALT", Value(FALT));
#endif
#ifdef ERROR_SUCCESS
    Print("ERROR_SUCCESS", Value(ERROR_SUCCESS));
#endif
#ifdef NO_ERROR
    Print("NO_ERROR", Value(NO_ERROR));
#endif
#ifdef ERROR_INVALID_FUNCTION
    Print("ERROR_INVALID_FUNCTION", Value(ERROR_INVALID_FUNCTION));
#endif
#ifdef ERROR_FILE_NOT_FOUND
    Print("ERROR_FILE_NOT_FOUND", Value(ERROR_FILE_NOT_FOUND));
#endif
#ifdef ERROR_ACCESS_DENIED
    Print("ERROR_ACCESS_DENIED", Value(ERROR_ACCESS_DENIED));
#endif
#ifdef ERROR_INVALID_HANDLE
    Print("ERROR_INVALID_HANDLE", Value(ERROR_INVALID_HANDLE));
#endif
#ifdef ERROR_NOT_ENOUGH_MEMORY
    Print("ERROR_NOT_ENOUGH_MEMORY", Value(ERROR_NOT_ENOUGH_MEMORY));
#endif
#ifdef ERROR_OUTOFMEMORY
    Print("ERROR_OUTOFMEMORY", Value(ERROR_OUTOFMEMORY));
#endif
#ifdef ERROR_NOT_SUPPORTED
    Print("ERROR_NOT_SUPPORTED", Value(ERROR_NOT_SUPPORTED));
#endif
#ifdef ERROR_INVALID_PARAMETER
    Print("ERROR_INVALID_PARAMETER", Value(ERROR_INVALID_PARAMETER));
#endif
#ifdef ERROR_CALL_NOT_IMPLEMENTED
    Print("ERROR_CALL_NOT_IMPLEMENTED", Value(ERROR_CALL_NOT_IMPLEMENTED));
#endif
#ifdef ERROR_INSUFFICIENT_BUFFER
    Print("ERROR_INSUFFICIENT_BUFFER", Value(ERROR_INSUFFICIENT_BUFFER));
#endif
#ifdef ERROR_MOD_NOT_FOUND
    Print("ERROR_MOD_NOT_FOUND", Value(ERROR_MOD_NOT_FOUND));
#endif
#ifdef ERROR_MR_MID_NOT_FOUND
    Print("ERROR_MR_MID_NOT_FOUND", Value(ERROR_MR_MID_NOT_FOUND));
#endif
#ifdef ERROR_NOACCESS
    Print("ERROR_NOACCESS", Value(ERROR_NOACCESS));
#endif
#ifdef ERROR_INVALID_FLAGS
    Print("ERROR_INVALID_FLAGS", Value(ERROR_INVALID_FLAGS));
#endif
#ifdef ERROR_DEVICE_NOT_CONNECTED
    Print("ERROR_DEVICE_NOT_CONNECTED", Value(ERROR_DEVICE_NOT_CONNECTED));
#endif
#ifdef ERROR_INVALID_WINDOW_HANDLE
    Print("ERROR_INVALID_WINDOW_HANDLE", Value(ERROR_INVALID_WINDOW_HANDLE));
#endif
#ifdef ERROR_INVALID_MENU_HANDLE
    Print("ERROR_INVALID_MENU_HANDLE", Value(ERROR_INVALID_MENU_HANDLE));
#endif
#ifdef ERROR_INVALID_CURSOR_HANDLE
    Print("ERROR_INVALID_CURSOR_HANDLE", Value(ERROR_INVALID_CURSOR_HANDLE));
#endif
#ifdef ERROR_INVALID_ACCEL_HANDLE
    Print("ERROR_INVALID_ACCEL_HANDLE", Value(ERROR_INVALID_ACCEL_HANDLE));
#endif
#ifdef ERROR_TLW_WITH_WSCHILD
    Print("ERROR_TLW_WITH_WSCHILD", Value(ERROR_TLW_WITH_WSCHILD));
#endif
#ifdef ERROR_CANNOT_FIND_WND_CLASS
    Print("ERROR_CANNOT_FIND_WND_CLASS", Value(ERROR_CANNOT_FIND_WND_CLASS));
#endif
#ifdef ERROR_WINDOW_OF_OTHER_THREAD
    Print("ERROR_WINDOW_OF_OTHER_THREAD", Value(ERROR_WINDOW_OF_OTHER_THREAD));
#endif
#ifdef ERROR_CLASS_ALREADY_EXISTS
    Print("ERROR_CLASS_ALREADY_EXISTS", Value(ERROR_CLASS_ALREADY_EXISTS));
#endif
#ifdef ERROR_CLASS_DOES_NOT_EXIST
    Print("ERROR_CLASS_DOES_NOT_EXIST", Value(ERROR_CLASS_DOES_NOT_EXIST));
#endif
#ifdef ERROR_CLASS_HAS_WINDOWS
    Print("ERROR_CLASS_HAS_WINDOWS", Value(ERROR_CLASS_HAS_WINDOWS));
#endif
#ifdef ERROR_INVALID_INDEX
    Print("ERROR_INVALID_INDEX", Value(ERROR_INVALID_INDEX));
#endif
#ifdef ERROR_INVALID_ICON_HANDLE
    Print("ERROR_INVALID_ICON_HANDLE", Value(ERROR_INVALID_ICON_HANDLE));
#endif
#ifdef ERROR_INVALID_MSGBOX_STYLE
    Print("ERROR_INVALID_MSGBOX_STYLE", Value(ERROR_INVALID_MSGBOX_STYLE));
#endif
#ifdef ERROR_INVALID_THREAD_ID
    Print("ERROR_INVALID_THREAD_ID", Value(ERROR_INVALID_THREAD_ID));
#endif
#ifdef ERROR_INVALID_SHOWWIN_COMMAND
    Print("ERROR_INVALID_SHOWWIN_COMMAND", Value(ERROR_INVALID_SHOWWIN_COMMAND));
#endif
#ifdef ERROR_NO_SYSTEM_RESOURCES
    Print("ERROR_NO_SYSTEM_RESOURCES", Value(ERROR_NO_SYSTEM_RESOURCES));
#endif
#ifdef ERROR_RESOURCE_TYPE_NOT_FOUND
    Print("ERROR_RESOURCE_TYPE_NOT_FOUND", Value(ERROR_RESOURCE_TYPE_NOT_FOUND));
#endif
#ifdef ERROR_RESOURCE_NAME_NOT_FOUND
    Print("ERROR_RESOURCE_NAME_NOT_FOUND", Value(ERROR_RESOURCE_NAME_NOT_FOUND));
#endif
#ifdef ERROR_RESOURCE_LANG_NOT_FOUND
    Print("ERROR_RESOURCE_LANG_NOT_FOUND", Value(ERROR_RESOURCE_LANG_NOT_FOUND));
#endif
#ifdef ERROR_NOT_ENOUGH_QUOTA
    Print("ERROR_NOT_ENOUGH_QUOTA", Value(ERROR_NOT_ENOUGH_QUOTA));
#endif
#ifdef MMSYSERR_NOERROR
    Print("MMSYSERR_NOERROR", Value(MMSYSERR_NOERROR));
#endif
#ifdef MMSYSERR_ERROR
    Print("MMSYSERR_ERROR", Value(MMSYSERR_ERROR));
#endif
#ifdef TIMERR_NOERROR
    Print("TIMERR_NOERROR", Value(TIMERR_NOERROR));
#endif
#ifdef TIMERR_BASE
    Print("TIMERR_BASE", Value(TIMERR_BASE));
#endif
#ifdef TIMERR_NOCANDO
    Print("TIMERR_NOCANDO", Value(TIMERR_NOCANDO));
#endif
#ifdef TIMERR_STRUCT
    Print("TIMERR_STRUCT", Value(TIMERR_STRUCT));
#endif
    BRINDLE_SIZE(RECT);
    BRINDLE_OFFSET(RECT, bottom);
    BRINDLE_SIZE(POINT);
    BRINDLE_OFFSET(POINT, y);
    BRINDLE_SIZE(MSG);
    BRINDLE_OFFSET(MSG, message);
    BRINDLE_OFFSET(MSG, wParam);
    BRINDLE_OFFSET(MSG, lParam);
    BRINDLE_OFFSET(MSG, time);
    BRINDLE_OFFSET(MSG, pt);
    BRINDLE_SIZE(CREATESTRUCTA);
    BRINDLE_OFFSET(CREATESTRUCTA, hInstance);
    BRINDLE_OFFSET(CREATESTRUCTA, hwndParent);
    BRINDLE_OFFSET(CREATESTRUCTA, cy);
    BRINDLE_OFFSET(CREATESTRUCTA, cx);
    BRINDLE_OFFSET(CREATESTRUCTA, y);
    BRINDLE_OFFSET(CREATESTRUCTA, x);
    BRINDLE_OFFSET(CREATESTRUCTA, style);
    BRINDLE_OFFSET(CREATESTRUCTA, lpszName);
    BRINDLE_OFFSET(CREATESTRUCTA, lpszClass);
    BRINDLE_OFFSET(CREATESTRUCTA, dwExStyle);
    BRINDLE_SIZE(WNDCLASSEXA);
    BRINDLE_OFFSET(WNDCLASSEXA, style);
    BRINDLE_OFFSET(WNDCLASSEXA, lpfnWndProc);
    BRINDLE_OFFSET(WNDCLASSEXA, cbClsExtra);
    BRINDLE_OFFSET(WNDCLASSEXA, cbWndExtra);
    BRINDLE_OFFSET(WNDCLASSEXA, hInstance);
    BRINDLE_OFFSET(WNDCLASSEXA, hIcon);
    BRINDLE_OFFSET(WNDCLASSEXA, hCursor);
    BRINDLE_OFFSET(WNDCLASSEXA, hbrBackground);
    BRINDLE_OFFSET(WNDCLASSEXA, lpszMenuName);
    BRINDLE_OFFSET(WNDCLASSEXA, lpszClassName);
    BRINDLE_OFFSET(WNDCLASSEXA, hIconSm);
    BRINDLE_SIZE(MINMAXINFO);
    BRINDLE_OFFSET(MINMAXINFO, ptMaxSize);
    BRINDLE_OFFSET(MINMAXINFO, ptMaxPosition);
    BRINDLE_OFFSET(MINMAXINFO, ptMinTrackSize);
    BRINDLE_OFFSET(MINMAXINFO, ptMaxTrackSize);
    BRINDLE_SIZE(WINDOWPOS);
    BRINDLE_OFFSET(WINDOWPOS, hwndInsertAfter);
    BRINDLE_OFFSET(WINDOWPOS, x);
    BRINDLE_OFFSET(WINDOWPOS, y);
    BRINDLE_OFFSET(WINDOWPOS, cx);
    BRINDLE_OFFSET(WINDOWPOS, cy);
    BRINDLE_OFFSET(WINDOWPOS, flags);
    BRINDLE_SIZE(NCCALCSIZE_PARAMS);
    BRINDLE_OFFSET(NCCALCSIZE_PARAMS, lppos);
    BRINDLE_SIZE(STYLESTRUCT);
    BRINDLE_OFFSET(STYLESTRUCT, styleNew);
    BRINDLE_SIZE(BITMAP);
    BRINDLE_OFFSET(BITMAP, bmWidth);
    BRINDLE_OFFSET(BITMAP, bmHeight);
    BRINDLE_OFFSET(BITMAP, bmWidthBytes);
    BRINDLE_OFFSET(BITMAP, bmPlanes);
    BRINDLE_OFFSET(BITMAP, bmBitsPixel);
    BRINDLE_OFFSET(BITMAP, bmBits);
    BRINDLE_SIZE(ACCEL);
    BRINDLE_OFFSET(ACCEL, key);
    BRINDLE_OFFSET(ACCEL, cmd);
    BRINDLE_SIZE(TIMECAPS);
    BRINDLE_OFFSET(TIMECAPS, wPeriodMax);
    BRINDLE_SIZE(INITCOMMONCONTROLSEX);
    BRINDLE_OFFSET(INITCOMMONCONTROLSEX, dwICC);
    BRINDLE_SIZE(LARGE_INTEGER);
    BRINDLE_OFFSET(LARGE_INTEGER, QuadPart);
    BRINDLE_OFFSET(LARGE_INTEGER, HighPart);
    BRINDLE_OFFSET(LARGE_INTEGER, u.HighPart);
    BRINDLE_SIZE(BOOL);
    BRINDLE_SIZE(BYTE);
    BRINDLE_SIZE(WORD);
    BRINDLE_SIZE(DWORD);
    BRINDLE_SIZE(UINT);
    BRINDLE_SIZE(LONG);
    BRINDLE_SIZE(LONG_PTR);
    BRINDLE_SIZE(UINT_PTR);
    BRINDLE_SIZE(WPARAM);
    BRINDLE_SIZE(LPARAM);
    BRINDLE_SIZE(LRESULT);
    BRINDLE_SIZE(ATOM);
    BRINDLE_SIZE(HWND);
    BRINDLE_SIZE(HANDLE);
    return 0;
}
