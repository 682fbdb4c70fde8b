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
#pragma once

#include "platform/win32.h"

#include "framework/KpApplication.h"
#include "framework/KpCustomWindow.h"
#include "framework/KpDrawing.h"
#include "framework/KpErrors.h"
#include "framework/KpTimer.h"
#include "framework/KpWindow.h"
