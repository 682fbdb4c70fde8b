// Temporary: every call fails loudly until its real implementation lands.
#include "platform/native/win32_api.h"

namespace { thread_local DWORD last_error = 0; }

extern "C" {
// Gives Win32 window, message, GDI, timer and memory calls bodies that do no work. Apart from
// GetLastError and SetLastError, each stores ERROR_CALL_NOT_IMPLEMENTED in last_error and returns
// at once, with 0 or null unless its own comment says otherwise. No argument is dereferenced, so
// output buffers and structures keep whatever the caller put in them. last_error is thread-local,
// so a caller must read it with GetLastError on the thread that made the call, before another stub
// overwrites it.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// The null handle is the failure result. No window procedure runs, so lpParam never arrives in a
// WM_CREATE message.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI DestroyWindow(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero here is also the ordinary answer for a handle that names no window, so every handle, null
// or not, reads as invalid.
BOOL WINAPI IsWindow(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// lpRect is not written; a caller that ignores the zero result goes on with the rectangle's
// earlier contents.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HWND WINAPI GetParent(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// lpString gets no characters and no terminator, so it may be read as a string only if the caller
// initialised it.
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI UpdateWindow(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HWND WINAPI SetCapture(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI ReleaseCapture(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HWND WINAPI GetCapture(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HWND WINAPI GetActiveWindow(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
int WINAPI GetSystemMetrics(int nIndex) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero can also be a genuine stored value, so callers tell the cases apart through the last error:
// after SetLastError(0), a 0 from here leaves GetLastError at ERROR_CALL_NOT_IMPLEMENTED, not 0.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero means that no message was available, so a polling loop goes on to its idle work and lpMsg
// stays as it was.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero is the result Win32 gives for WM_QUIT, so a loop that runs while the result is nonzero ends
// on its first pass, with lpMsg not filled in.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero means the message was not translated, so the usual loop passes it on to TranslateMessage
// and DispatchMessageA.
int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI TranslateMessage(const MSG* lpMsg) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// With no return value, last_error is the only trace of the call; nShowCmd-style state is not kept
// either, and nExitCode is dropped.
void WINAPI PostQuitMessage(int nExitCode) { last_error = ERROR_CALL_NOT_IMPLEMENTED;  }
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero matches no button: IDOK, for example, is 1. Code that compares the result with a button id
// takes none of those branches.
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HDC WINAPI GetDC(HWND hWnd) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
int WINAPI ReleaseDC(HWND hWnd, HDC hDC) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HDC WINAPI CreateCompatibleDC(HDC hdc) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI DeleteDC(HDC hdc) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI DeleteObject(HGDIOBJ ho) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Zero equals TIMERR_NOERROR in the multimedia timer calls, so here and in the two period calls
// below the result alone does not show the failure; last_error does.
MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
MMRESULT WINAPI timeEndPeriod(UINT uPeriod) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Each reading is 0, so a difference between two readings is 0 - 0 = 0 however much time has
// passed.
DWORD WINAPI timeGetTime(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// lpFrequency is left unwritten, so the result must be checked before the frequency is used as a
// divisor.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
DWORD WINAPI GetTickCount(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// Unlike the other handle calls this one returns a fixed non-null value for any lpModuleName, so a
// caller's null check passes. last_error is still set, which means the last error must not be used
// to judge this call. No module is looked up.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return (HMODULE)0x400000; }
// Reads without writing, so repeated calls on one thread give the same code until another stub or
// SetLastError changes it.
DWORD WINAPI GetLastError(void) { return last_error; }
// The only way here to put a chosen code, such as 0, into last_error. It affects the calling
// thread alone.
void WINAPI SetLastError(DWORD e) { last_error = e; }
// Zero is the number of characters written: none. lpBuffer is untouched, including the pointer a
// caller expects back with FORMAT_MESSAGE_ALLOCATE_BUFFER. The call also replaces the last error,
// so the code to be described must be fetched beforehand.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize, void* Arguments) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
// LocalFree reports failure by handing the handle back and success by null, so returning hMem is
// the failure result for a non-null handle; for null it returns null.
HLOCAL WINAPI LocalFree(HLOCAL hMem) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return hMem; }
// Every thread gets the same 0, so thread ids cannot be used to tell threads apart, although
// last_error is separate for each.
DWORD WINAPI GetCurrentThreadId(void) { last_error = ERROR_CALL_NOT_IMPLEMENTED; return 0; }
}
