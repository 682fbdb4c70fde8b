// Kelpie: a compact object layer over the Win32 API.
//
// This one header gives a program the whole framework and the Win32 surface
// it is built on (the real API on Windows, our own implementation elsewhere).
//
// Headers gathered here, in the order they build on each other:
//   KpErrors.h       _KpException, _KpThrow, _KpGetLastErrorText,
//                    _KpReportWin32Error
//   KpWindow.h       _KpRect, _KpWindow
//   KpCustomWindow.h _KpWindowProc, _KpCustomWindow, _KpRegisterClass,
//                    _KpDefaultClassName
//   KpApplication.h  _KpApplication, _KpInitialize, _KpInitCommonControls,
//                    _KpMessageLoop, _KpPumpMessages
//   KpDrawing.h      _KpDC, _KpBitmap
//   KpTimer.h        _KpTimerKind, _KpTimer
//   Version.h        KELPIE_VERSION_MAJOR, _MINOR, _PATCH, _STRING
#pragma once

#include <kelpie/win32.h>

#include <kelpie/KpApplication.h>
#include <kelpie/KpCustomWindow.h>
#include <kelpie/KpDrawing.h>
#include <kelpie/KpErrors.h>
#include <kelpie/KpTimer.h>
#include <kelpie/KpWindow.h>
#include <kelpie/Version.h>
