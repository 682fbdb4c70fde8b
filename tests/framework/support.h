// Shared helpers of the Kelpie suite, the same on our platform and on Win32.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <kelpie/Kelpie.h>

namespace kelpie_test {

// One message box that was shown and closed.
struct CapturedBox {
    HWND owner;
    std::string text;
    std::string caption;
};

// While one exists, every message box of this thread is closed as soon as
// it is shown, and its owner, text and caption are kept. On Win32 a
// thread-local CBT hook reads the box as it activates and ends it; on our
// platform the headless display answers boxes and keeps them.
class BoxCapture {
public:
    BoxCapture();
    ~BoxCapture();
    BoxCapture(const BoxCapture&) = delete;
    BoxCapture& operator=(const BoxCapture&) = delete;

    // The boxes shown since the last call, oldest first.
    std::vector<CapturedBox> Take();
};

// The system's text for `code`, fetched directly, or "Unknown error.\n" when
// the system has none.
std::string SystemText(DWORD code);

// The pieces of an error report, or nothing when `text` is not one.
struct ReportParts {
    std::string systemText;
    std::string number;
    std::string file;
    std::string line;
};
std::optional<ReportParts> ParseReport(const std::string& text);

// True when line `line` of the source file `file` contains `fragment`. The
// framework is built with its source paths relative to the tree, so `file`
// is looked up in the tree (BRINDLE_SOURCE_DIR).
bool LineHolds(const std::string& file, int line, const std::string& fragment);

// One message that reached a RecordingWindow's WndProc.
struct Received {
    HWND window;  // the handle argument
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    HWND field;  // the object's hWnd at that moment
};

// Records every message it receives. `handler` may answer a message; the
// rest go to the default WndProc.
class RecordingWindow : public _KpCustomWindow {
public:
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool Saw(UINT msg) const;
    std::vector<UINT> Messages() const;

    std::vector<Received> received;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> handler;
};

// Removes every message waiting on this thread, WM_QUIT included.
void DrainQueue();

// Natively the whole platform starts fresh for each test; on Win32 the
// default class is registered once per process and the queue is drained.
class KelpieTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace kelpie_test
