// Start-up, the blocking loop and the pump, with and without accelerators.
#include <algorithm>
#include <functional>
#include <vector>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

constexpr WORD kCommandId = 100;

class LoopTest : public KelpieTest {
protected:
    void SetUp() override {
        KelpieTest::SetUp();
        ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "loop", nullptr, nullptr), 1);
        window.received.clear();
    }

    // The messages of `window` that the tests post or cause, in order.
    std::vector<UINT> AppMessages() const {
        std::vector<UINT> messages;
        for (UINT msg : window.Messages()) {
            if (msg >= WM_APP || msg == WM_COMMAND || msg == WM_KEYDOWN || msg == WM_CHAR)
                messages.push_back(msg);
        }
        return messages;
    }

    RecordingWindow window;
};

TEST_F(LoopTest, PumpOnAnEmptyQueueReturnsAtOnce) {
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_TRUE(AppMessages().empty());
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// The pump handles what waits and what is posted while it dispatches.
TEST_F(LoopTest, PumpHandlesMessagesPostedWhileItRuns) {
    window.handler = [this](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_APP)
            window.PostMessage(WM_APP + 1, 0, 0);
        if (msg == WM_APP + 1)
            window.PostMessage(WM_APP + 2, 0, 0);
        return std::nullopt;
    };
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_EQ(AppMessages(), (std::vector<UINT>{WM_APP, WM_APP + 1, WM_APP + 2}));
}

// The pump takes the quit message and drops it: a later blocking loop
// waits for a quit message of its own.
TEST_F(LoopTest, PumpSwallowsTheQuitMessage) {
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    PostQuitMessage(0);
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_EQ(AppMessages(), (std::vector<UINT>{WM_APP}));
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

    window.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_APP + 5)
            PostQuitMessage(7);
        return std::nullopt;
    };
    ASSERT_TRUE(window.PostMessage(WM_APP + 5, 0, 0));
    EXPECT_EQ(_KpMessageLoop(nullptr, nullptr), 7);
}

// The quit message ends the pump: what was posted after it waits for the
// next pump.
TEST_F(LoopTest, PumpEndsAtTheQuitMessage) {
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 4, 0));
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_TRUE(AppMessages().empty());
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_EQ(AppMessages(), (std::vector<UINT>{WM_APP}));
}

TEST_F(LoopTest, MessageLoopAndDefaultRunReturnTheQuitCode) {
    window.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_APP)
            PostQuitMessage(7);
        return std::nullopt;
    };
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    EXPECT_EQ(_KpMessageLoop(nullptr, nullptr), 7);
    EXPECT_EQ(AppMessages(), (std::vector<UINT>{WM_APP}));

    _KpApplication application;
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    EXPECT_EQ(application.Run(), 7);
}

// Only with both a table and a window does an accelerator fire; it then
// replaces the key message.
struct AcceleratorCase {
    const char* name;
    bool withTable;
    bool withWindow;
    bool fires;
};

// Names the case in test listings.
void PrintTo(const AcceleratorCase& c, std::ostream* os) {
    *os << c.name;
}

class AcceleratorTest : public LoopTest, public ::testing::WithParamInterface<AcceleratorCase> {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        ACCEL entry = {};
        entry.fVirt = FVIRTKEY;
        entry.key = 'A';
        entry.cmd = kCommandId;
        table = CreateAcceleratorTableA(&entry, 1);
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        DestroyAcceleratorTable(table);
        LoopTest::TearDown();
    }

    HACCEL table = nullptr;
};

TEST_P(AcceleratorTest, KeyBecomesACommandOnlyWithTableAndWindow) {
    const AcceleratorCase& c = GetParam();
    HACCEL accelerators = c.withTable ? table : nullptr;
    HWND target = c.withWindow ? window.hWnd : nullptr;
    // Sorted: where the WM_CHAR of a translated key lands among the posted
    // messages differs between systems.
    const std::vector<UINT> expected = c.fires ? std::vector<UINT>{WM_APP, WM_COMMAND}
                                               : std::vector<UINT>{WM_APP, WM_CHAR, WM_KEYDOWN};
    auto sorted = [this] {
        std::vector<UINT> messages = AppMessages();
        std::sort(messages.begin(), messages.end(), std::greater<UINT>());
        return messages;
    };

    // Through the pump.
    ASSERT_TRUE(window.PostMessage(WM_KEYDOWN, 'A', 1));
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    _KpPumpMessages(accelerators, target);
    EXPECT_EQ(sorted(), expected);
    if (c.fires) {
        for (const Received& r : window.received) {
            if (r.msg != WM_COMMAND)
                continue;
            EXPECT_EQ(LOWORD(r.wParam), kCommandId);
            EXPECT_EQ(HIWORD(r.wParam), 1);
        }
    }

    // Through the blocking loop.
    window.received.clear();
    window.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_APP)
            PostQuitMessage(3);
        return std::nullopt;
    };
    ASSERT_TRUE(window.PostMessage(WM_KEYDOWN, 'A', 1));
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    EXPECT_EQ(_KpMessageLoop(accelerators, target), 3);
    EXPECT_EQ(sorted(), expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AcceleratorTest,
                         ::testing::Values(AcceleratorCase{"Both", true, true, true},
                                           AcceleratorCase{"TableOnly", true, false, false},
                                           AcceleratorCase{"WindowOnly", false, true, false},
                                           AcceleratorCase{"Neither", false, false, false}),
                         [](const ::testing::TestParamInfo<AcceleratorCase>& info) {
                             return info.param.name;
                         });

using StartupTest = KelpieTest;

TEST_F(StartupTest, SecondInitializeFailsAtTheClassRegistration) {
    BoxCapture capture;
    EXPECT_EQ(_KpInitialize(), 0);
    const std::vector<CapturedBox> boxes = capture.Take();
    ASSERT_EQ(boxes.size(), 1u);
    const std::optional<ReportParts> parts = ParseReport(boxes[0].text);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->number, std::to_string(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(StartupTest, CommonControlsAnswerExactlyOne) {
    EXPECT_EQ(_KpInitCommonControls(), 1);
}

#if !defined(_WIN32)
namespace testing = brindle::platform::testing;

// A GetMessageA that fails took no message: nothing is dispatched, the
// blocking loop answers -1 and the pump returns.
TEST_F(LoopTest, FailedGetMessageEndsBothLoopsWithoutDispatching) {
    ASSERT_TRUE(window.PostMessage(WM_APP, 0, 0));
    testing::InjectFault(testing::Call::kGetMessageA, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(_KpMessageLoop(nullptr, nullptr), -1);
    EXPECT_TRUE(AppMessages().empty());

    testing::InjectFault(testing::Call::kGetMessageA, ERROR_INVALID_PARAMETER);
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_TRUE(AppMessages().empty());

    // The message is still there for the next pump.
    _KpPumpMessages(nullptr, nullptr);
    EXPECT_EQ(AppMessages(), (std::vector<UINT>{WM_APP}));
}

// Natively the default class can be missing and the controls can fail.
TEST(StartupFaultTest, InitializeAnswersExactlyOneOrZero) {
    testing::Reset();
    testing::InjectFault(testing::Call::kInitCommonControlsEx, ERROR_NOT_ENOUGH_MEMORY);
    testing::TakeMessageBoxes();
    EXPECT_EQ(_KpInitialize(), 0);
    EXPECT_TRUE(testing::TakeMessageBoxes().empty());  // the controls report nothing
    EXPECT_EQ(_KpInitCommonControls(), 1);

    testing::Reset();
    testing::InjectFault(testing::Call::kRegisterClassExA, ERROR_NOT_ENOUGH_MEMORY);
    testing::InjectFault(testing::Call::kInitCommonControlsEx, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(_KpInitialize(), 0);
    EXPECT_EQ(testing::TakeMessageBoxes().size(), 1u);
    // The controls were not tried: their fault is still waiting.
    EXPECT_EQ(_KpInitCommonControls(), 0);
    testing::Reset();
}
#endif

}  // namespace
}  // namespace kelpie_test
