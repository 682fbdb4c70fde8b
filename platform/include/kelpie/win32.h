// The one Win32 surface of Brindle and Kelpie.
//
// On Windows this is the real API. Everywhere else it is our own
// implementation of the subset the framework and the program use. Nothing
// else chooses between the two.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <mmsystem.h>

// The generic-name macros would rename Kelpie's operations of the same names;
// Kelpie calls the ANSI forms by their full names.
#undef SendMessage
#undef PostMessage
#undef SetWindowText
#undef GetWindowText
#undef GetWindowLong
#undef SetWindowLong
#undef GetWindowLongPtr
#undef SetWindowLongPtr
#undef GetObject
#undef CreateWindow
#undef CreateWindowEx
#undef RegisterClassEx
#undef DefWindowProc
#undef DispatchMessage
#undef GetMessage
#undef PeekMessage
#undef MessageBox
#undef LoadIcon
#undef LoadCursor
#undef GetModuleHandle
#undef FormatMessage
#undef TranslateAccelerator
#undef UnregisterClass
#undef PostThreadMessage
#undef CreateAcceleratorTable
#undef GetWindowTextLength
#undef CallWindowProc

// 64-bit Windows headers leave out the 32-bit index name of the user-data
// value; the index itself (-21) is the same for GetWindowLongA and
// GetWindowLongPtrA on every Windows.
#ifndef GWL_USERDATA
#define GWL_USERDATA (-21)
#endif
// FormatMessageA's answer to an empty result (235); the MinGW-w64 headers
// are older than its name.
#ifndef ERROR_NO_WORK_DONE
#define ERROR_NO_WORK_DONE 235L
#endif

// A mouse message's signed client coordinates, as windowsx.h gives them,
// without the rest of that header's macros.
#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#endif
#ifndef GET_Y_LPARAM
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif

#elif defined(__unix__) || defined(__APPLE__)

#include <kelpie/win32_api.h>

#else
#error "No Win32 surface for this target"
#endif
