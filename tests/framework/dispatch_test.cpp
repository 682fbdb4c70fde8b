// Routing of a window's messages to its object, creation, and class
// registration.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

using DispatchTest = KelpieTest;

TEST_F(DispatchTest, CreateCreateReachesTheObjectBeforeTheHandleIsStored) {
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "t", nullptr, nullptr), 1);
    ASSERT_NE(window.hWnd, nullptr);
    ASSERT_FALSE(window.received.empty());
    // Nothing before WM_CREATE reaches the object (WM_NCCREATE,
    // WM_GETMINMAXINFO, WM_NCCALCSIZE go to DefWindowProcA).
    const Received& first = window.received[0];
    EXPECT_EQ(first.msg, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(first.window, window.hWnd);
    EXPECT_EQ(first.field, nullptr);
    EXPECT_FALSE(window.Saw(WM_NCCREATE));
    EXPECT_FALSE(window.Saw(WM_GETMINMAXINFO));
    EXPECT_FALSE(window.Saw(WM_NCCALCSIZE));
}

// The link holds the full address of the object's _KpCustomWindow part.
TEST_F(DispatchTest, LinkIsTheFullAddressOfTheCustomWindowPart) {
    struct Other {
        virtual ~Other() = default;
        int padding = 0;
    };
    struct Derived : Other, RecordingWindow {};
    Derived window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "t", nullptr, nullptr), 1);
    const _KpCustomWindow* part = &window;
    EXPECT_EQ(GetWindowLongPtrA(window.hWnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(part));
}

TEST_F(DispatchTest, CreateWithoutClassNameUsesTheDefaultClass) {
    // The creation record lives only for the WM_CREATE call: copy it there.
    struct Creation {
        bool seen = false;
        void* param = nullptr;
        HINSTANCE instance = nullptr;
        int x = -1, y = -1, cx = -1, cy = -1;
        std::string className;
    } creation;
    RecordingWindow window;
    window.handler = [&creation](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_CREATE)
            return std::nullopt;
        const auto* params = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        creation.seen = true;
        creation.param = params->lpCreateParams;
        creation.instance = params->hInstance;
        creation.x = params->x;
        creation.y = params->y;
        creation.cx = params->cx;
        creation.cy = params->cy;
        if (!IS_INTRESOURCE(params->lpszClass))
            creation.className = params->lpszClass;
        return std::nullopt;
    };
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "t", nullptr, nullptr), 1);
    ASSERT_TRUE(creation.seen);
    EXPECT_EQ(creation.param, static_cast<_KpCustomWindow*>(&window));
    EXPECT_EQ(creation.instance, GetModuleHandleA(nullptr));
    EXPECT_EQ(creation.x, 0);
    EXPECT_EQ(creation.y, 0);
    EXPECT_EQ(creation.cx, 100);
    EXPECT_EQ(creation.cy, 100);
    EXPECT_EQ(creation.className, "_KpWndCls");
}

// WM_DESTROY and WM_NCDESTROY never reach the object, however the window
// goes.
struct EndCase {
    const char* name;
    void (*end)(RecordingWindow& window);
};

// Names the case in test listings.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowEndTest : public KelpieTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEndTest, DestructionMessagesDoNotReachTheObject) {
    HWND handle = nullptr;
    std::vector<UINT> seen;
    {
        RecordingWindow window;
        ASSERT_EQ(window.Create(WS_POPUP | WS_VISIBLE, 0, nullptr, "t", nullptr, nullptr), 1);
        handle = window.hWnd;
        window.received.clear();
        GetParam().end(window);
        seen = window.Messages();
    }
    EXPECT_FALSE(IsWindow(handle));
    for (UINT msg : seen) {
        EXPECT_NE(msg, static_cast<UINT>(WM_DESTROY));
        EXPECT_NE(msg, static_cast<UINT>(WM_NCDESTROY));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowEndTest,
    ::testing::Values(EndCase{"Destroy", [](RecordingWindow& w) { EXPECT_NE(w.Destroy(), 0); }},
                      EndCase{"Destructor", [](RecordingWindow&) {}},
                      EndCase{"DefaultClose",
                              [](RecordingWindow& w) {
                                  w.SendMessage(WM_CLOSE, 0, 0);
                                  EXPECT_TRUE(w.Saw(WM_CLOSE));
                                  EXPECT_FALSE(IsWindow(w.hWnd));
                              }},
                      EndCase{"DestroyWindow",
                              [](RecordingWindow& w) { EXPECT_TRUE(DestroyWindow(w.hWnd)); }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(DispatchTest, SecondCreateDestroysTheFirstWindowUnseen) {
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "one", nullptr, nullptr), 1);
    const HWND first = window.hWnd;
    window.received.clear();
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "two", nullptr, nullptr), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(window.hWnd, nullptr);
    EXPECT_FALSE(window.Saw(WM_DESTROY));
    EXPECT_FALSE(window.Saw(WM_NCDESTROY));
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received[0].msg, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(window.received[0].window, window.hWnd);
    for (const Received& r : window.received)
        EXPECT_NE(r.window, first);
}

// Checks a failure report: the system text and number of `code` (when it
// is known), this framework's file and a line that holds the report call.
// `codes` lists the codes a system may give for the failure (Windows and
// Wine name a missing class differently); empty accepts any.
void ExpectFrameworkReport(const CapturedBox& box, const char* sourceFile,
                           std::vector<DWORD> codes) {
    EXPECT_EQ(box.caption, "Kelpie Framework Error");
    const std::optional<ReportParts> parts = ParseReport(box.text);
    ASSERT_TRUE(parts.has_value()) << box.text;
    if (!codes.empty()) {
        const auto code = static_cast<DWORD>(std::stoul(parts->number));
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
        EXPECT_EQ(parts->systemText, SystemText(code));
    }
    // The path within the tree, not where the builder kept it.
    const std::string& file = parts->file;
    EXPECT_EQ(file, std::string("framework/") + sourceFile);
    EXPECT_TRUE(LineHolds(file, std::stoi(parts->line), "_KpReportWin32Error(__FILE__, __LINE__)"))
        << file << ":" << parts->line;
}

TEST_F(DispatchTest, CreateOfAnUnknownClassReportsAndFails) {
    BoxCapture capture;
    RecordingWindow window;
    EXPECT_EQ(window.Create(WS_POPUP, 0, "KelpieNoSuchClass", "t", nullptr, nullptr), 0);
    EXPECT_EQ(window.hWnd, nullptr);
    EXPECT_TRUE(window.received.empty());
    const std::vector<CapturedBox> boxes = capture.Take();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectFrameworkReport(boxes[0], "KpCustomWindow.cpp",
                          {ERROR_CANNOT_FIND_WND_CLASS, ERROR_CLASS_DOES_NOT_EXIST});
}

TEST_F(DispatchTest, RefusedCreateReportsAndFailsAfterTheEarlierWindowIsGone) {
    BoxCapture capture;
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "earlier", nullptr, nullptr), 1);
    const HWND earlier = window.hWnd;
    window.received.clear();
    window.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    EXPECT_EQ(window.Create(WS_POPUP, 0, nullptr, "refused", nullptr, nullptr), 0);
    EXPECT_EQ(window.hWnd, nullptr);
    EXPECT_FALSE(IsWindow(earlier));
    EXPECT_TRUE(window.Saw(WM_CREATE));
    EXPECT_FALSE(window.Saw(WM_DESTROY));
    EXPECT_FALSE(window.Saw(WM_NCDESTROY));
    const std::vector<CapturedBox> boxes = capture.Take();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectFrameworkReport(boxes[0], "KpCustomWindow.cpp", {});
}

TEST_F(DispatchTest, MessagesWithoutALinkGoToTheDefaultProcedure) {
    // A framework window created with a null creation parameter has no
    // object; its messages are answered by DefWindowProcA.
    HWND window = CreateWindowExA(0, "_KpWndCls", "unlinked", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(DispatchTest, RoutedMessagesCarryTheirArgumentsAndResult) {
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "t", nullptr, nullptr), 1);
    window.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_APP)
            return static_cast<LRESULT>(wParam + lParam);
        return std::nullopt;
    };
    window.received.clear();
    EXPECT_EQ(window.SendMessage(WM_APP, 40, 2), 42);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].window, window.hWnd);
    EXPECT_EQ(window.received[0].field, window.hWnd);
    EXPECT_EQ(window.received[0].wParam, 40u);
    EXPECT_EQ(window.received[0].lParam, 2);
}

// What a registered class holds: its procedure (read from a window of the
// class) and, where the system tells it, its background.
struct ClassFacts {
    WNDPROC procedure = nullptr;
    std::optional<uintptr_t> background;
    std::optional<UINT> style;
};

ClassFacts FactsOf(const char* name) {
    ClassFacts facts;
    HWND window = CreateWindowExA(0, name, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    facts.procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    DestroyWindow(window);
#if defined(_WIN32)
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    EXPECT_NE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &info), 0);
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.cbWndExtra, 0);
    EXPECT_NE(info.hCursor, nullptr);
    facts.background = reinterpret_cast<uintptr_t>(info.hbrBackground);
    facts.style = info.style;
#endif
    return facts;
}

TEST_F(DispatchTest, RegisterClassAnswersItsOwnPointerAndTheDefaults) {
    static const char name[] = "KelpieRegistered";
    EXPECT_EQ(_KpRegisterClass(name, CS_HREDRAW, nullptr, nullptr, nullptr), name);
    const ClassFacts facts = FactsOf(name);
    EXPECT_EQ(facts.procedure, &_KpWindowProc);
    if (facts.background) {
        EXPECT_EQ(*facts.background, 6u);
    }
}

// _KpInitialize registered the default class redrawn on every resize.
TEST_F(DispatchTest, DefaultClassIsRegisteredWithTheFrameworkProcedure) {
    const ClassFacts facts = FactsOf("_KpWndCls");
    EXPECT_EQ(facts.procedure, &_KpWindowProc);
    if (facts.style) {
        EXPECT_EQ(*facts.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(*facts.background, 6u);
    }
}

#if defined(_WIN32)
// Only Win32 tells a class's background.
TEST_F(DispatchTest, RegisterClassKeepsANonzeroBackground) {
    static const char name[] = "KelpieBackground";
    const uintptr_t background = COLOR_WINDOWTEXT + 1;
    ASSERT_EQ(_KpRegisterClass(name, 0, nullptr, nullptr, reinterpret_cast<HBRUSH>(background)),
              name);
    const ClassFacts facts = FactsOf(name);
    ASSERT_TRUE(facts.background.has_value());
    EXPECT_EQ(*facts.background, background);
}
#endif

TEST_F(DispatchTest, RegisteringTheSameNameTwiceReportsAndFails) {
    static const char name[] = "KelpieTwice";
    BoxCapture capture;
    ASSERT_EQ(_KpRegisterClass(name, 0, nullptr, nullptr, nullptr), name);
    EXPECT_TRUE(capture.Take().empty());
    EXPECT_EQ(_KpRegisterClass(name, 0, nullptr, nullptr, nullptr), nullptr);
    const std::vector<CapturedBox> boxes = capture.Take();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectFrameworkReport(boxes[0], "KpCustomWindow.cpp", {ERROR_CLASS_ALREADY_EXISTS});
}

}  // namespace
}  // namespace kelpie_test
