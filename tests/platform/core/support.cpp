// The exact comparison of received messages with an expected table, and the
// names it prints.
#include "tests/platform/core/support.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace conformance {
namespace {

// Messages of input methods, palettes, accessibility, themed frames and
// icons: real
// Win32 sends them around the ones our subset has.
constexpr UINT kWin32OnlyMessages[] = {
    0x003D,  // WM_GETOBJECT
    0x007F,  // WM_GETICON
    0x0090,  // WM_UAHDESTROYWINDOW (undocumented, themed frames)
    0x0281,  // WM_IME_SETCONTEXT
    0x0282,  // WM_IME_NOTIFY
    0x0285,  // WM_IME_SELECT
    0x030F,  // WM_QUERYNEWPALETTE
    0x031F,  // WM_DWMNCRENDERINGCHANGED
};

struct Name {
    UINT message;
    const char* name;
};

constexpr Name kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {0x003D, "WM_GETOBJECT"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_STYLECHANGING, "WM_STYLECHANGING"},
    {WM_STYLECHANGED, "WM_STYLECHANGED"},
    {WM_GETICON, "WM_GETICON"},
    {WM_SETICON, "WM_SETICON"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {0x0088, "WM_SYNCPAINT"},
    {0x0090, "WM_UAHDESTROYWINDOW"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_DEADCHAR, "WM_DEADCHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_SYSDEADCHAR, "WM_SYSDEADCHAR"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {0x0281, "WM_IME_SETCONTEXT"},
    {0x0282, "WM_IME_NOTIFY"},
    {0x0285, "WM_IME_SELECT"},
    {0x030F, "WM_QUERYNEWPALETTE"},
    {0x031F, "WM_DWMNCRENDERINGCHANGED"},
};

std::string Hex(uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(value));
    return text;
}

// "WM_SIZE wp=0 lp=0x64012c defproc parent", the flags a reader needs.
std::string Describe(UINT message, unsigned flags, WPARAM wparam, LPARAM lparam, bool expected) {
    std::string text = MessageName(message);
    if (!expected || (flags & kWParam) != 0)
        text += " wp=" + Hex(wparam);
    if (!expected || (flags & kLParam) != 0)
        text += " lp=" + Hex(static_cast<uintptr_t>(lparam));
    if ((flags & kPosted) != 0)
        text += " posted";
    if ((flags & kDefProc) != 0)
        text += " defproc";
    if ((flags & kParent) != 0)
        text += " parent";
    if ((flags & kChild) != 0)
        text += " child";
    if ((flags & kOptional) != 0)
        text += " optional";
    if ((flags & kWin32Only) != 0)
        text += " win32-only";
    return text;
}

// The role flag of the window a message went to; ~0 for a window no role names.
unsigned RoleOf(const Roles& roles, HWND hwnd) {
    if (hwnd != nullptr && hwnd == roles.window)
        return 0;
    if (hwnd != nullptr && hwnd == roles.parent)
        return kParent;
    if (hwnd != nullptr && hwnd == roles.child)
        return kChild;
    return ~0u;
}

bool Matches(const Expected& want, const Recorded& got, const Roles& roles) {
#if !defined(_WIN32)
    // Our implementation must not send what only real Win32 sends.
    if ((want.flags & kWin32Only) != 0)
        return false;
#endif
    constexpr unsigned kArrival = kPosted | kDefProc;
    constexpr unsigned kRole = kParent | kChild;
    return want.message == got.message && (want.flags & kRole) == RoleOf(roles, got.hwnd) &&
           (want.flags & kArrival) == (got.flags & kArrival) &&
           ((want.flags & kWParam) == 0 || want.wparam == got.wparam) &&
           ((want.flags & kLParam) == 0 || want.lparam == got.lparam);
}

bool MayBeMissing(const Expected& want) {
#if defined(_WIN32)
    return (want.flags & kOptional) != 0;
#else
    return (want.flags & (kOptional | kWin32Only)) != 0;
#endif
}

}  // namespace

std::string MessageName(UINT message) {
    for (const Name& entry : kNames)
        if (entry.message == message)
            return entry.name;
    if (message >= WM_APP)
        return "WM_APP+" + std::to_string(message - WM_APP);
    if (message >= WM_USER)
        return "WM_USER+" + std::to_string(message - WM_USER);
    return Hex(message);
}

bool IsWin32Only(UINT message) {
    return std::find(std::begin(kWin32OnlyMessages), std::end(kWin32OnlyMessages), message) !=
           std::end(kWin32OnlyMessages);
}

::testing::AssertionResult MatchesSequence(const Recorder& recorder, const Roles& roles,
                                           const std::vector<Expected>& expected) {
    std::vector<Recorded> received;
    for (const Recorded& r : recorder.messages) {
#if defined(_WIN32)
        if (IsWin32Only(r.message))
            continue;
#endif
        received.push_back(r);
    }
    size_t want = 0;
    size_t got = 0;
    while (want < expected.size() || got < received.size()) {
        if (want < expected.size() && got < received.size() &&
            Matches(expected[want], received[got], roles)) {
            ++want;
            ++got;
        } else if (want < expected.size() && MayBeMissing(expected[want])) {
            ++want;
        } else {
            break;
        }
    }
    if (want == expected.size() && got == received.size())
        return ::testing::AssertionSuccess();

    std::ostringstream listing;
    listing << "the sequences differ at expected #" << want << ", received #" << got << "\n";
    const size_t rows = std::max(expected.size(), received.size());
    for (size_t i = 0; i < rows; ++i) {
        std::string left;
        if (i < expected.size()) {
            const Expected& e = expected[i];
            left = Describe(e.message, e.flags, e.wparam, e.lparam, true);
        }
        std::string right;
        if (i < received.size()) {
            const Recorded& r = received[i];
            const unsigned role = RoleOf(roles, r.hwnd);
            right =
                Describe(r.message, r.flags | (role == ~0u ? 0 : role), r.wparam, r.lparam, false);
            if (role == ~0u)
                right += " other-window " + Hex(reinterpret_cast<uintptr_t>(r.hwnd));
        }
        left.resize(std::max<size_t>(left.size(), 44), ' ');
        listing << (i == want ? ">" : " ") << (i == got ? ">" : " ") << " " << i << "\t" << left
                << " | " << right << "\n";
    }
    return ::testing::AssertionFailure() << listing.str();
}

}  // namespace conformance
