// A stateful interpreter of Win32 calls on the headless display. The input
// is a program: a reaction table, then operations, each a byte choosing the
// call and the bytes of its arguments. Handles are picked from pools that
// hold live, stale and wrong-kind handles beside garbage values; the window
// procedure is re-entrant, running operations of the same program from
// inside the messages the table names, and answering some of them with
// values of its own (negative tracking sizes, a WINDOWPOS of any size and
// flags, a style, a refusal).
//
// Whatever the program does, nothing crashes or trips a sanitizer, every
// window keeps a rectangle with right >= left and bottom >= top and a
// client area of no negative size, and every live-object count stays
// within what the program made. Each input starts from a fresh state
// (testing::Reset), so a run is reproducible from its input alone.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <kelpie/win32.h>
#include "platform/native/testing/testing.h"

namespace {

namespace testing = brindle::platform::testing;

// A broken invariant ends the run, naming itself.
void Check(bool holds, int line = __builtin_LINE()) {
    if (holds)
        return;
    std::fprintf(stderr, "%s:%d: invariant broken\n", __FILE__, line);
    std::abort();
}

// Bounds that keep one input quick and its memory small: a window holds at
// most 1024 x 1024 pixels (larger ones are made and measured, and drawing
// into them fails, as past the real bound), few windows live at once, and
// bitmaps the layer would make are kept small.
constexpr int64_t kMaxWindowPixels = int64_t{1} << 20;
constexpr size_t kMaxLiveWindows = 8;
constexpr size_t kMaxPool = 64;
constexpr int kMaxDepth = 4;
constexpr int kBudget = 2000;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 20;

// The input, a byte at a time; past its end every read is 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Little-endian; each read in order (an expression's operands are not).
    uint16_t U16() {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    // A coordinate or a size: small, one of the edges that matter, or any.
    int Int() {
        static constexpr int kSpecial[] = {0,     1,       -1,          16,      17,    18,
                                           100,   1000,    8192,        32767,   32768, -32768,
                                           65535, INT_MAX, INT_MAX - 1, INT_MIN, -500,  40000};
        const uint8_t kind = Byte();
        switch (kind % 4) {
            case 0:
                return static_cast<int8_t>(Byte());
            case 1:
                return kSpecial[Byte() % std::size(kSpecial)];
            case 2:
                return static_cast<int16_t>(U16());
            default:
                return static_cast<int>(U32());
        }
    }
    // A text of up to 31 bytes.
    std::string Text() {
        std::string text(Byte() % 32, '\0');
        for (char& c : text)
            c = static_cast<char>(Byte());
        const size_t nul = text.find('\0');
        return nul == std::string::npos ? text : text.substr(0, nul);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// What the procedure does with the messages of one kind: run `ops`
// operations of the program, change the structure the message carries, and
// answer with DefWindowProcA or a value of its own.
struct Reaction {
    int ops = 0;
    bool change = false;
    int answer = 0;  // 0: DefWindowProcA; 1: 0; 2: 1; 3: -1
};

enum MessageKind {
    kCreate,
    kNcCreate,
    kDestroy,
    kNcDestroy,
    kPosChanging,
    kPosChanged,
    kSizeOrMove,
    kMinMax,
    kNcCalcSize,
    kStyleChanging,
    kActivation,
    kFocus,
    kShow,
    kPaint,
    kCommand,
    kKeys,
    kOther,
    kKinds
};

MessageKind KindOf(UINT message) {
    switch (message) {
        case WM_CREATE:
            return kCreate;
        case WM_NCCREATE:
            return kNcCreate;
        case WM_DESTROY:
            return kDestroy;
        case WM_NCDESTROY:
            return kNcDestroy;
        case WM_WINDOWPOSCHANGING:
            return kPosChanging;
        case WM_WINDOWPOSCHANGED:
            return kPosChanged;
        case WM_SIZE:
        case WM_MOVE:
            return kSizeOrMove;
        case WM_GETMINMAXINFO:
            return kMinMax;
        case WM_NCCALCSIZE:
            return kNcCalcSize;
        case WM_STYLECHANGING:
            return kStyleChanging;
        case WM_ACTIVATE:
        case WM_NCACTIVATE:
        case WM_ACTIVATEAPP:
            return kActivation;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return kFocus;
        case WM_SHOWWINDOW:
            return kShow;
        case WM_PAINT:
        case WM_ERASEBKGND:
            return kPaint;
        case WM_SYSCOMMAND:
        case WM_CLOSE:
        case WM_COMMAND:
            return kCommand;
        default:
            return message >= WM_KEYFIRST && message <= WM_KEYLAST ? kKeys : kOther;
    }
}

const char* const kClassNames[] = {"FuzzPlain", "FuzzOwnDc", "FuzzClassDc"};
const UINT kClassStyles[] = {0, CS_OWNDC | CS_DBLCLKS, CS_CLASSDC | CS_NOCLOSE};

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

struct Dc {
    HDC dc;
    HWND window;  // the window it was got for, if any
};

// The program's world: its handle pools, the reaction table and the budget.
class Interpreter {
public:
    Interpreter(const uint8_t* data, size_t size) : in_(data, size) {
        for (Reaction& reaction : reactions_) {
            const uint8_t b = in_.Byte();
            reaction = {b & 3, (b & 4) != 0, (b >> 3) & 3};
        }
        for (size_t i = 0; i < std::size(kClassNames); ++i)
            RegisterClass(i);
    }

    void Run() {
        while (!in_.done() && budget_ > 0) {
            Step();
            CheckWorld();
        }
    }

    LRESULT React(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        const Reaction& reaction = reactions_[KindOf(message)];
        if (depth_ < kMaxDepth && budget_ > 0) {
            ++depth_;
            if (reaction.change)
                Change(message, wparam, lparam);
            for (int i = 0; i < reaction.ops && budget_ > 0; ++i)
                Step();
            --depth_;
        }
        switch (reaction.answer) {
            case 1:
                return 0;
            case 2:
                return 1;
            case 3:
                return -1;
            default:
                return DefWindowProcA(hwnd, message, wparam, lparam);
        }
    }

private:
    // --- picks

    HWND PickWindow() {
        const uint8_t b = in_.Byte();
        switch (b % 8) {
            case 0:
                return nullptr;
            case 1:
                return GetDesktopWindow();
            case 2:
                return reinterpret_cast<HWND>(static_cast<uintptr_t>(in_.U32()));
            case 3:
                return dcs_.empty() ? nullptr
                                    : reinterpret_cast<HWND>(dcs_[b / 8 % dcs_.size()].dc);
            default:
                return windows_.empty() ? nullptr : windows_[b / 8 % windows_.size()];
        }
    }
    HWND PickAfter() {
        switch (in_.Byte() % 6) {
            case 0:
                return HWND_TOP;
            case 1:
                return HWND_BOTTOM;
            case 2:
                return HWND_TOPMOST;
            case 3:
                return HWND_NOTOPMOST;
            default:
                return PickWindow();
        }
    }
    HDC PickDc() {
        const uint8_t b = in_.Byte();
        switch (b % 6) {
            case 0:
                return nullptr;
            case 1:
                return reinterpret_cast<HDC>(static_cast<uintptr_t>(in_.U32()));
            case 2:
                return bitmaps_.empty() ? nullptr
                                        : reinterpret_cast<HDC>(bitmaps_[b / 8 % bitmaps_.size()]);
            default:
                return dcs_.empty() ? nullptr : dcs_[b / 8 % dcs_.size()].dc;
        }
    }
    HGDIOBJ PickObject() {
        const uint8_t b = in_.Byte();
        switch (b % 6) {
            case 0:
                return nullptr;
            case 1:
                return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(in_.U32()));
            case 2:
                return GetStockObject(in_.Byte() % 8);
            case 3:
                return dcs_.empty() ? nullptr : dcs_[b / 8 % dcs_.size()].dc;
            default:
                return bitmaps_.empty() ? nullptr : bitmaps_[b / 8 % bitmaps_.size()];
        }
    }
    HACCEL PickAccelerator() {
        const uint8_t b = in_.Byte();
        if (b % 3 == 0 || accelerators_.empty())
            return reinterpret_cast<HACCEL>(static_cast<uintptr_t>(in_.U32()));
        return accelerators_[b / 3 % accelerators_.size()];
    }
    int PickIndex() {
        static constexpr int kIndices[] = {GWL_STYLE,
                                           GWL_EXSTYLE,
                                           GWLP_USERDATA,
                                           GWLP_ID,
                                           GWLP_HINSTANCE,
                                           GWLP_HWNDPARENT,
                                           0,
                                           4,
                                           8,
                                           12,
                                           -1,
                                           -100};
        return kIndices[in_.Byte() % std::size(kIndices)];
    }
    // Messages whose parameters are numbers (or checked handles), so any
    // values are safe to send and to post.
    UINT PickPlainMessage() {
        static constexpr UINT kMessages[] = {WM_NULL,        WM_CLOSE,          WM_SYSCOMMAND,
                                             WM_KEYDOWN,     WM_KEYUP,          WM_SYSKEYDOWN,
                                             WM_SYSKEYUP,    WM_CHAR,           WM_SYSCHAR,
                                             WM_MOUSEMOVE,   WM_LBUTTONDOWN,    WM_LBUTTONUP,
                                             WM_RBUTTONDOWN, WM_LBUTTONDBLCLK,  WM_MOUSEWHEEL,
                                             WM_NCHITTEST,   WM_ACTIVATE,       WM_SETFOCUS,
                                             WM_KILLFOCUS,   WM_SHOWWINDOW,     WM_ERASEBKGND,
                                             WM_PAINT,       WM_GETTEXTLENGTH,  WM_MOUSEACTIVATE,
                                             WM_SETCURSOR,   WM_CAPTURECHANGED, WM_SIZE,
                                             WM_MOVE,        WM_NCACTIVATE,     WM_ACTIVATEAPP,
                                             WM_COMMAND,     WM_USER,           WM_USER + 1,
                                             WM_APP,         WM_QUIT,           WM_CHILDACTIVATE,
                                             WM_ENABLE,      WM_NCMOUSEMOVE,    WM_QUERYENDSESSION};
        return kMessages[in_.Byte() % std::size(kMessages)];
    }
    WPARAM PickWparam(UINT message) {
        if (message == WM_SYSCOMMAND) {
            static constexpr WPARAM kCommands[] = {SC_CLOSE,    SC_KEYMENU,  SC_MOVE,   SC_SIZE,
                                                   SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE};
            return kCommands[in_.Byte() % std::size(kCommands)];
        }
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
            return in_.Byte();
        return in_.U32();
    }

    // --- the operations

    void Step() {
        --budget_;
        const uint8_t op = in_.Byte();
        switch (op % 32) {
            case 0:
                Create();
                break;
            case 1:
                DestroyWindow(PickWindow());
                break;
            case 2: {
                HWND hwnd = PickWindow();
                ShowWindow(hwnd, static_cast<int>(in_.Byte()) - 2);
                break;
            }
            case 3: {
                HWND hwnd = PickWindow();
                HWND after = PickAfter();
                const int x = in_.Int(), y = in_.Int(), cx = in_.Int(), cy = in_.Int();
                SetWindowPos(hwnd, after, x, y, cx, cy, in_.U16());
                break;
            }
            case 4: {
                HWND hwnd = PickWindow();
                const int index = PickIndex();
                SetWindowLongPtrA(hwnd, index, static_cast<int32_t>(in_.U32()));
                break;
            }
            case 5: {
                HWND hwnd = PickWindow();
                GetWindowLongPtrA(hwnd, in_.Byte() % 2 != 0 ? GWLP_WNDPROC : PickIndex());
                GetWindowLongA(hwnd, PickIndex());
                break;
            }
            case 6: {
                HWND child = PickWindow();
                SetParent(child, PickWindow());
                break;
            }
            case 7:
                Query(PickWindow());
                break;
            case 8: {
                HWND hwnd = PickWindow();
                const UINT message = PickPlainMessage();
                const WPARAM wparam = PickWparam(message);
                SendMessageA(hwnd, message, wparam, static_cast<LPARAM>(in_.U32()));
                break;
            }
            case 9:
                SendStructure(PickWindow());
                break;
            case 10: {
                HWND hwnd = PickWindow();
                const UINT message = PickPlainMessage();
                const WPARAM wparam = PickWparam(message);
                PostMessageA(hwnd, message, wparam, static_cast<LPARAM>(in_.U32()));
                break;
            }
            case 11:
                Pump();
                break;
            case 12:
                GetWindowDc();
                break;
            case 13: {
                HWND hwnd = PickWindow();
                ReleaseDC(hwnd, PickDc());
                break;
            }
            case 14:
                DeleteDC(PickDc());
                break;
            case 15:
                if (HDC dc = CreateCompatibleDC(PickDc()); dc != nullptr && dcs_.size() < kMaxPool)
                    dcs_.push_back({dc, nullptr});
                break;
            case 16:
                MakeBitmap();
                break;
            case 17: {
                HDC dc = PickDc();
                SelectObject(dc, PickObject());
                break;
            }
            case 18:
                Blit();
                break;
            case 19:
                Bits();
                break;
            case 20:
                DeleteObject(PickObject());
                break;
            case 21:
                if (in_.Byte() % 2 == 0)
                    SetCapture(PickWindow());
                else
                    ReleaseCapture();
                break;
            case 22:
                Translate();
                break;
            case 23:
                Accelerators();
                break;
            case 24:
                Classes();
                break;
            case 25:
                Texts();
                break;
            case 26:
                UserInput();
                break;
            case 27:
                Paint();
                break;
            case 28:
                Memory();
                break;
            case 29:
                SystemText();
                break;
            case 30: {
                RECT rect = {in_.Int(), in_.Int(), in_.Int(), in_.Int()};
                const DWORD style = in_.U32();
                const BOOL menu = in_.Byte() % 2;
                AdjustWindowRectEx(&rect, style, menu, in_.U32());
                break;
            }
            default:
                GetSystemMetrics(in_.Byte());
                SetFocus(PickWindow());
                break;
        }
    }

    static size_t LiveWindows() { return static_cast<size_t>(testing::Live().windows); }

    void RegisterClass(size_t i) {
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.style = kClassStyles[i];
        window_class.lpfnWndProc = Procedure;
        window_class.cbWndExtra = 16;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = kClassNames[i];
        RegisterClassExA(&window_class);
    }

    void Create() {
        const uint8_t which = in_.Byte();
        const char* class_name = which % 5 < 3    ? kClassNames[which % 5]
                                 : which % 5 == 3 ? "FuzzNoSuchClass"
                                                  : MAKEINTATOM(0xC000 + which);
        const DWORD ex_style = in_.U32();
        const DWORD style = in_.U32();
        const int x = in_.Int(), y = in_.Int(), cx = in_.Int(), cy = in_.Int();
        HWND parent = PickWindow();
        HMENU menu = in_.Byte() % 2 != 0 ? reinterpret_cast<HMENU>(uintptr_t{in_.Byte()}) : nullptr;
        const std::string name = in_.Text();
        if (LiveWindows() >= kMaxLiveWindows || windows_.size() >= kMaxPool)
            return;
        HWND hwnd = CreateWindowExA(ex_style, class_name, name.c_str(), style, x, y, cx, cy, parent,
                                    menu, GetModuleHandleA(nullptr), nullptr);
        if (hwnd != nullptr)
            windows_.push_back(hwnd);
    }

    void Query(HWND hwnd) {
        GetParent(hwnd);
        IsWindow(hwnd);
        IsIconic(hwnd);
        IsZoomed(hwnd);
        GetActiveWindow();
        GetFocus();
        GetCapture();
        RECT rect = {};
        GetWindowRect(hwnd, &rect);
        POINT point = {in_.Int(), in_.Int()};
        ClientToScreen(hwnd, &point);
        ScreenToClient(hwnd, &point);
    }

    // A message whose lParam points to a structure, given a sound one.
    void SendStructure(HWND hwnd) {
        switch (in_.Byte() % 7) {
            case 0: {
                const std::string text = in_.Text();
                SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                break;
            }
            case 1: {
                char buffer[64];
                SendMessageA(hwnd, WM_GETTEXT, in_.Byte() % (sizeof buffer + 1),
                             reinterpret_cast<LPARAM>(buffer));
                break;
            }
            case 2: {
                MINMAXINFO info = {};
                info.ptMinTrackSize = {in_.Int(), in_.Int()};
                info.ptMaxTrackSize = {in_.Int(), in_.Int()};
                SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
                break;
            }
            case 3: {
                WINDOWPOS pos = {hwnd,      PickAfter(), in_.Int(), in_.Int(),
                                 in_.Int(), in_.Int(),   in_.U16()};
                SendMessageA(hwnd, in_.Byte() % 2 != 0 ? WM_WINDOWPOSCHANGING : WM_WINDOWPOSCHANGED,
                             0, reinterpret_cast<LPARAM>(&pos));
                break;
            }
            case 4: {
                WINDOWPOS pos = {hwnd, nullptr, in_.Int(), in_.Int(), in_.Int(), in_.Int(), 0};
                NCCALCSIZE_PARAMS params = {};
                for (RECT& r : params.rgrc)
                    r = {in_.Int(), in_.Int(), in_.Int(), in_.Int()};
                params.lppos = &pos;
                const bool full = in_.Byte() % 2 != 0;
                SendMessageA(hwnd, WM_NCCALCSIZE, full ? TRUE : FALSE,
                             full ? reinterpret_cast<LPARAM>(&params)
                                  : reinterpret_cast<LPARAM>(&params.rgrc[0]));
                break;
            }
            case 5: {
                STYLESTRUCT change = {in_.U32(), in_.U32()};
                const UINT message = in_.Byte() % 2 != 0 ? WM_STYLECHANGING : WM_STYLECHANGED;
                const int index = in_.Byte() % 2 != 0 ? GWL_STYLE : GWL_EXSTYLE;
                SendMessageA(hwnd, message, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&change));
                break;
            }
            default: {
                const std::string name = in_.Text();
                CREATESTRUCTA create = {};
                create.lpszName = name.c_str();
                create.lpszClass = kClassNames[0];
                create.cx = in_.Int();
                create.cy = in_.Int();
                SendMessageA(hwnd, in_.Byte() % 2 != 0 ? WM_NCCREATE : WM_CREATE, 0,
                             reinterpret_cast<LPARAM>(&create));
                break;
            }
        }
    }

    void Pump() {
        HWND filter = in_.Byte() % 4 == 0 ? PickWindow() : nullptr;
        const UINT first = in_.Byte() % 4 == 0 ? in_.U16() : 0;
        const UINT last = first != 0 ? first + in_.Byte() : 0;
        const int count = in_.Byte() % 16 + 1;
        MSG msg;
        for (int i = 0; i < count && budget_ > 0; ++i) {
            --budget_;
            if (!PeekMessageA(&msg, filter, first, last, PM_REMOVE))
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    void GetWindowDc() {
        HWND hwnd = PickWindow();
        HDC dc = GetDC(hwnd);
        if (dc == nullptr)
            return;
        for (Dc& known : dcs_)
            if (known.dc == dc) {
                known.window = hwnd;  // a kept DC now draws here
                return;
            }
        if (dcs_.size() < kMaxPool)
            dcs_.push_back({dc, hwnd});
        else
            ReleaseDC(hwnd, dc);
    }

    void MakeBitmap() {
        HDC dc = PickDc();
        const int cx = in_.Int(), cy = in_.Int();
        // Bitmaps the layer refuses (2^27 pixels and beyond) are tried at
        // any size; those it would make are kept small.
        const int64_t pixels = int64_t{cx} * cy;
        if (pixels > kMaxBitmapPixels && pixels <= (int64_t{1} << 27))
            return;
        if (HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
            bitmap != nullptr && bitmaps_.size() < kMaxPool)
            bitmaps_.push_back(bitmap);
    }

    void Blit() {
        HDC dst = PickDc();
        const int x = in_.Int(), y = in_.Int(), cx = in_.Int(), cy = in_.Int();
        HDC src = PickDc();
        const int x1 = in_.Int(), y1 = in_.Int();
        static constexpr DWORD kRops[] = {SRCCOPY,    SRCPAINT,    SRCAND,     SRCINVERT, SRCERASE,
                                          NOTSRCCOPY, NOTSRCERASE, DSTINVERT,  BLACKNESS, WHITENESS,
                                          MERGECOPY,  PATCOPY,     0x00AA0029, 0x12345678};
        BitBlt(dst, x, y, cx, cy, src, x1, y1, kRops[in_.Byte() % std::size(kRops)]);
    }

    void Bits() {
        HGDIOBJ object = PickObject();
        auto* bitmap = static_cast<HBITMAP>(object);
        std::array<unsigned char, 4096> buffer = {};
        const auto count = static_cast<DWORD>(in_.U16() % (buffer.size() + 1));
        switch (in_.Byte() % 3) {
            case 0:
                SetBitmapBits(bitmap, count, buffer.data());
                break;
            case 1:
                GetBitmapBits(bitmap, static_cast<LONG>(count), buffer.data());
                break;
            default: {
                BITMAP info = {};
                GetObjectA(object, static_cast<int>(in_.Byte() % (sizeof info + 8)), &info);
                break;
            }
        }
    }

    void Translate() {
        static constexpr UINT kKeyMessages[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP,
                                                WM_CHAR};
        MSG msg = {};
        msg.hwnd = PickWindow();
        msg.message = kKeyMessages[in_.Byte() % std::size(kKeyMessages)];
        msg.wParam = in_.Byte();
        msg.lParam = static_cast<LPARAM>(in_.U32());
        TranslateMessage(&msg);
    }

    void Accelerators() {
        switch (in_.Byte() % 3) {
            case 0: {
                std::array<ACCEL, 8> entries = {};
                for (ACCEL& entry : entries)
                    entry = {in_.Byte(), in_.U16(), in_.U16()};
                const int count = static_cast<int>(in_.Byte() % 10) - 1;
                if (HACCEL table = CreateAcceleratorTableA(entries.data(), count);
                    table != nullptr && accelerators_.size() < kMaxPool)
                    accelerators_.push_back(table);
                break;
            }
            case 1: {
                HWND hwnd = PickWindow();
                HACCEL table = PickAccelerator();
                MSG msg = {hwnd,       in_.Byte() % 2 != 0 ? UINT{WM_KEYDOWN} : UINT{WM_CHAR},
                           in_.Byte(), static_cast<LPARAM>(in_.U32()),
                           0,          {0, 0}};
                TranslateAcceleratorA(hwnd, table, &msg);
                break;
            }
            default:
                DestroyAcceleratorTable(PickAccelerator());
                break;
        }
    }

    void Classes() {
        const size_t which = in_.Byte() % std::size(kClassNames);
        if (in_.Byte() % 2 == 0)
            UnregisterClassA(kClassNames[which], GetModuleHandleA(nullptr));
        else
            RegisterClass(which);
    }

    void Texts() {
        HWND hwnd = PickWindow();
        if (in_.Byte() % 2 == 0) {
            const std::string text = in_.Text();
            SetWindowTextA(hwnd, text.c_str());
        } else {
            char buffer[40];
            GetWindowTextA(hwnd, buffer, static_cast<int>(in_.Byte() % (sizeof buffer + 1)));
        }
    }

    void UserInput() {
        HWND hwnd = PickWindow();
        const UINT key = in_.Byte();
        const bool alt = in_.Byte() % 2 != 0;
        switch (in_.Byte() % 3) {
            case 0:
                testing::KeyDown(hwnd, key, alt, in_.Byte() % 3);
                break;
            case 1:
                testing::KeyUp(hwnd, key, alt);
                break;
            default:
                testing::RequestClose(hwnd);
                break;
        }
    }

    void Paint() {
        HWND hwnd = PickWindow();
        switch (in_.Byte() % 4) {
            case 0: {
                RECT rect = {in_.Int(), in_.Int(), in_.Int(), in_.Int()};
                const bool whole = in_.Byte() % 2 == 0;
                InvalidateRect(hwnd, whole ? nullptr : &rect, in_.Byte() % 2);
                break;
            }
            case 1: {
                RECT rect = {in_.Int(), in_.Int(), in_.Int(), in_.Int()};
                ValidateRect(hwnd, in_.Byte() % 2 != 0 ? &rect : nullptr);
                break;
            }
            case 2:
                UpdateWindow(hwnd);
                break;
            default: {
                PAINTSTRUCT paint = {};
                if (BeginPaint(hwnd, &paint) != nullptr)
                    EndPaint(hwnd, &paint);
                break;
            }
        }
    }

    // LocalAlloc and LocalFree, sizes no heap can give among them.
    void Memory() {
        static constexpr SIZE_T kSizes[] = {0,
                                            1,
                                            64,
                                            4096,
                                            ~SIZE_T{0},
                                            ~SIZE_T{0} - 4095,
                                            SIZE_T{1} << 62,
                                            SIZE_T{1} << 47,
                                            static_cast<SIZE_T>(PTRDIFF_MAX)};
        const uint8_t b = in_.Byte();
        if (b % 4 == 3) {
            LocalFree(reinterpret_cast<HLOCAL>(static_cast<uintptr_t>(in_.U32())));
            return;
        }
        const UINT flags = b % 4 == 0 ? LMEM_FIXED : b % 4 == 1 ? LPTR : in_.U16();
        if (HLOCAL block = LocalAlloc(flags, kSizes[in_.Byte() % std::size(kSizes)]))
            Check(LocalFree(block) == nullptr);
    }

    void SystemText() {
        static constexpr DWORD kCodes[] = {0, 5, 8, 87, 122, 235, 1400, 0x2000BEEF};
        const DWORD code = in_.Byte() % 2 != 0 ? in_.U32() : kCodes[in_.Byte() % std::size(kCodes)];
        char* text = nullptr;
        if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                               FORMAT_MESSAGE_IGNORE_INSERTS | (in_.Byte() & 0xFF),
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr) != 0)
            Check(LocalFree(text) == nullptr);
        else
            Check(text == nullptr);
    }

    // --- what the procedure changes

    void Change(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_GETMINMAXINFO: {
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                info->ptMinTrackSize = {in_.Int(), in_.Int()};
                info->ptMaxTrackSize = {in_.Int(), in_.Int()};
                break;
            }
            case WM_WINDOWPOSCHANGING: {
                auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
                pos->x = in_.Int();
                pos->y = in_.Int();
                pos->cx = in_.Int();
                pos->cy = in_.Int();
                pos->flags ^= in_.U16();
                pos->hwndInsertAfter = PickAfter();
                break;
            }
            case WM_NCCALCSIZE: {
                RECT* rect = wparam != 0 ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                                         : reinterpret_cast<RECT*>(lparam);
                *rect = {in_.Int(), in_.Int(), in_.Int(), in_.Int()};
                break;
            }
            case WM_STYLECHANGING:
                reinterpret_cast<STYLESTRUCT*>(lparam)->styleNew ^= in_.U32();
                break;
            default:
                break;
        }
    }

    // --- the invariants

    void CheckWorld() {
        for (HWND hwnd : windows_) {
            if (!IsWindow(hwnd))
                continue;
            RECT window = {};
            RECT client = {};
            Check(GetWindowRect(hwnd, &window) != FALSE);
            Check(GetClientRect(hwnd, &client) != FALSE);
            Check(window.right >= window.left && window.bottom >= window.top);
            Check(client.left == 0 && client.top == 0 && client.right >= 0 && client.bottom >= 0);
        }
        const testing::LiveCounts live = testing::Live();
        Check(live.windows >= 0 && static_cast<size_t>(live.windows) <= windows_.size());
        Check(live.dcs >= 0 && live.bitmaps >= 0 && live.accelerator_tables >= 0);
        Check(live.local_allocations == 0);  // every block the program made is freed
    }

    Reader in_;
    std::array<Reaction, kKinds> reactions_ = {};
    std::vector<HWND> windows_;
    std::vector<Dc> dcs_;
    std::vector<HBITMAP> bitmaps_;
    std::vector<HACCEL> accelerators_;
    int depth_ = 0;
    int budget_ = kBudget;
};

Interpreter* g_interpreter = nullptr;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (g_interpreter == nullptr)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    return g_interpreter->React(hwnd, message, wparam, lparam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testing::Reset();
    testing::SetRecording(false);
    testing::SetWindowPixelBound(kMaxWindowPixels);
    Interpreter interpreter(data, size);
    g_interpreter = &interpreter;
    interpreter.Run();
    g_interpreter = nullptr;
    testing::Reset();
    return 0;
}
