#include "tests/framework/support.h"

#include <algorithm>
#include <fstream>

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {

#if defined(_WIN32)

namespace {

// The static text control of a message box has the id 0xFFFF.
constexpr int kBoxTextId = 0xFFFF;

thread_local HHOOK tHook = nullptr;
thread_local std::vector<CapturedBox> tBoxes;
// The box being closed: Wine can activate a box more than once before the
// posted close reaches it, and each box counts once.
thread_local HWND tOpenBox = nullptr;

bool IsDialog(HWND window) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    return std::string(className) == "#32770";
}

LRESULT CALLBACK CloseBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == tOpenBox)
        tOpenBox = nullptr;
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (box != tOpenBox && IsDialog(box)) {
            tOpenBox = box;
            char text[8192] = {};
            char caption[256] = {};
            GetDlgItemTextA(box, kBoxTextId, text, sizeof text);
            GetWindowTextA(box, caption, sizeof caption);
            tBoxes.push_back({GetWindow(box, GW_OWNER), text, caption});
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(tHook, code, wParam, lParam);
}

}  // namespace

BoxCapture::BoxCapture() {
    tBoxes.clear();
    tOpenBox = nullptr;
    tHook = SetWindowsHookExA(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
}

BoxCapture::~BoxCapture() {
    UnhookWindowsHookEx(tHook);
    tHook = nullptr;
}

std::vector<CapturedBox> BoxCapture::Take() {
    std::vector<CapturedBox> boxes;
    boxes.swap(tBoxes);
    return boxes;
}

#else

namespace testing = brindle::platform::testing;

BoxCapture::BoxCapture() {
    testing::TakeMessageBoxes();
}

BoxCapture::~BoxCapture() = default;

std::vector<CapturedBox> BoxCapture::Take() {
    std::vector<CapturedBox> boxes;
    for (const testing::ShownMessageBox& shown : testing::TakeMessageBoxes())
        boxes.push_back({shown.owner, shown.text, shown.caption});
    return boxes;
}

#endif

std::string SystemText(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&buffer),
        0, nullptr);
    if (length == 0 || buffer == nullptr)
        return "Unknown error.\n";
    std::string text(buffer, length);
    LocalFree(buffer);
    return text;
}

std::optional<ReportParts> ParseReport(const std::string& text) {
    const std::string head = "The Win32 error\n";
    const std::string numberMark = "Number ";
    const std::string fileMark = "\n\nOccured in file\n";
    const std::string lineMark = "\nLine ";
    if (text.rfind(head, 0) != 0)
        return std::nullopt;
    const size_t fileAt = text.find(fileMark);
    const size_t lineAt = text.rfind(lineMark);
    if (fileAt == std::string::npos || lineAt == std::string::npos || lineAt < fileAt)
        return std::nullopt;
    const size_t numberAt = text.rfind(numberMark, fileAt);
    if (numberAt == std::string::npos || numberAt < head.size())
        return std::nullopt;
    ReportParts parts;
    parts.systemText = text.substr(head.size(), numberAt - head.size());
    parts.number = text.substr(numberAt + numberMark.size(), fileAt - numberAt - numberMark.size());
    parts.file = text.substr(fileAt + fileMark.size(), lineAt - fileAt - fileMark.size());
    parts.line = text.substr(lineAt + lineMark.size());
    return parts;
}

bool LineHolds(const std::string& file, int line, const std::string& fragment) {
    std::ifstream source(std::string(BRINDLE_SOURCE_DIR) + "/" + file);
    std::string text;
    for (int n = 1; std::getline(source, text); ++n) {
        if (n == line)
            return text.find(fragment) != std::string::npos;
    }
    return false;
}

LRESULT RecordingWindow::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, msg, wParam, lParam, hWnd});
    if (handler) {
        if (std::optional<LRESULT> answer = handler(window, msg, wParam, lParam))
            return *answer;
    }
    return _KpCustomWindow::WndProc(window, msg, wParam, lParam);
}

bool RecordingWindow::Saw(UINT msg) const {
    return std::any_of(received.begin(), received.end(),
                       [msg](const Received& r) { return r.msg == msg; });
}

std::vector<UINT> RecordingWindow::Messages() const {
    std::vector<UINT> messages;
    for (const Received& r : received)
        messages.push_back(r.msg);
    return messages;
}

void DrainQueue() {
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void KelpieTest::SetUp() {
#if defined(_WIN32)
    static const bool registered = _KpInitialize() == 1;
    ASSERT_TRUE(registered);
#else
    testing::Reset();
    ASSERT_EQ(_KpInitialize(), 1);
#endif
    DrainQueue();
}

void KelpieTest::TearDown() {
    DrainQueue();
}

}  // namespace kelpie_test
