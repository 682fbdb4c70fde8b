// The error report's text, number and box, and the framework's exception.
#include <climits>
#include <exception>
#include <string>
#include <type_traits>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

using ErrorsTest = KelpieTest;

// The report for `code` as the box must show it, built from the system's
// own text for the code.
std::string ExpectedReport(DWORD code, const std::string& file, int32_t line) {
    return "The Win32 error\n" + SystemText(code) + "Number " +
           std::to_string(static_cast<int32_t>(code)) + "\n\nOccured in file\n" + file + "\nLine " +
           std::to_string(line);
}

std::vector<CapturedBox> ReportWith(DWORD code, const char* file, int32_t line) {
    BoxCapture capture;
    SetLastError(code);
    _KpReportWin32Error(file, line);
    return capture.Take();
}

struct ReportCase {
    const char* name;
    DWORD code;
    int32_t line;
    const char* number;  // as the box must print it
};

// Names the case in test listings.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportTextTest : public KelpieTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTextTest, ShowsTextNumberFileAndLine) {
    const ReportCase& c = GetParam();
    const std::vector<CapturedBox> boxes = ReportWith(c.code, "source/file.cpp", c.line);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kelpie Framework Error");
    EXPECT_EQ(boxes[0].text, ExpectedReport(c.code, "source/file.cpp", c.line));
    const std::optional<ReportParts> parts = ParseReport(boxes[0].text);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->number, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ReportTextTest,
    ::testing::Values(ReportCase{"NoError", 0, 7, "0"},
                      ReportCase{"FileNotFound", ERROR_FILE_NOT_FOUND, 120, "2"},
                      ReportCase{"MissingClass", ERROR_CANNOT_FIND_WND_CLASS, 3500, "1407"},
                      ReportCase{"AllBitsSet", 0xFFFFFFFFu, 1, "-1"},
                      ReportCase{"TopBitOnly", 0x80000000u, -2147483647 - 1, "-2147483648"},
                      ReportCase{"NoSystemText", 0x2000FFFFu, 0, "536936447"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// "Number" reaches its own line only through the line break that ends the
// system's text.
TEST_F(ErrorsTest, AddsNoLineBreakOfItsOwnBeforeNumber) {
    const std::vector<CapturedBox> boxes = ReportWith(ERROR_FILE_NOT_FOUND, "f.cpp", 1);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = SystemText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(boxes[0].text.find(text + "Number 2\n"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find(text + "\nNumber"), std::string::npos) << boxes[0].text;
}

// A file name far longer than any fixed buffer would hold, with the longest
// numbers, is shown whole.
TEST_F(ErrorsTest, LongFileNameAndLongestNumbersAreShownWhole) {
    for (size_t length : {318u, 319u, 5000u}) {
        std::string file(length, 'f');
        file.replace(0, 4, "dir/");
        const std::vector<CapturedBox> boxes = ReportWith(0x80000000u, file.c_str(), INT32_MIN);
        ASSERT_EQ(boxes.size(), 1u) << length;
        EXPECT_EQ(boxes[0].text, ExpectedReport(0x80000000u, file, INT32_MIN)) << length;
    }
}

// A code without a system text makes the text request fail, which changes
// the thread's last error; the number is still the code reported.
TEST_F(ErrorsTest, NumberIsTheReportedCodeEvenWhenFetchingItsTextFails) {
    const DWORD code = 0xE0001234u;
    const std::vector<CapturedBox> boxes = ReportWith(code, "f.cpp", 9);
    ASSERT_EQ(boxes.size(), 1u);
    const std::optional<ReportParts> parts = ParseReport(boxes[0].text);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->number, "-536866252");
    EXPECT_EQ(parts->systemText, "Unknown error.\n");
}

TEST_F(ErrorsTest, BoxHasNoOwnerWithoutAnActiveWindow) {
    ASSERT_EQ(GetActiveWindow(), nullptr);
    const std::vector<CapturedBox> boxes = ReportWith(ERROR_FILE_NOT_FOUND, "f.cpp", 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
}

TEST_F(ErrorsTest, BoxIsOwnedByTheActiveWindow) {
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP | WS_VISIBLE, 0, nullptr, "owner", nullptr, nullptr), 1);
    window.ShowWindow(SW_SHOW);
    const HWND active = GetActiveWindow();
    ASSERT_NE(active, nullptr);
    const std::vector<CapturedBox> boxes = ReportWith(ERROR_FILE_NOT_FOUND, "f.cpp", 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, active);
}

TEST_F(ErrorsTest, LastErrorTextIsTheSystemsTextOrAFallback) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_KpGetLastErrorText(), SystemText(ERROR_FILE_NOT_FOUND));
    SetLastError(0xE0001234u);
    EXPECT_EQ(_KpGetLastErrorText(), "Unknown error.\n");
}

#if !defined(_WIN32)
namespace testing = brindle::platform::testing;

// The box is an error box, and the system's text buffer goes back.
TEST_F(ErrorsTest, ReportUsesTheErrorIconAndFreesTheSystemText) {
    const int allocations = testing::Live().local_allocations;
    testing::TakeMessageBoxes();
    SetLastError(ERROR_FILE_NOT_FOUND);
    _KpReportWin32Error("f.cpp", 1);
    const std::vector<testing::ShownMessageBox> boxes = testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(testing::Live().local_allocations, allocations);
}

// A box that cannot be shown passes unnoticed: the report returns and
// leaves nothing allocated.
TEST_F(ErrorsTest, ReportReturnsWhenTheBoxCannotBeShown) {
    const int allocations = testing::Live().local_allocations;
    testing::TakeMessageBoxes();
    testing::InjectFault(testing::Call::kMessageBoxA, ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(ERROR_FILE_NOT_FOUND);
    _KpReportWin32Error("f.cpp", 1);
    EXPECT_TRUE(testing::TakeMessageBoxes().empty());
    EXPECT_EQ(testing::Live().local_allocations, allocations);
}
#endif

TEST(ExceptionTest, IsNoStandardException) {
    static_assert(!std::is_base_of_v<std::exception, _KpException>);
    bool caughtAsStandard = false;
    bool caughtAsKelpie = false;
    try {
        try {
            _KpException failure("what failed");
            _KpThrow(failure, "thrower.cpp", 12);
        } catch (const std::exception&) {
            caughtAsStandard = true;
        }
    } catch (const _KpException& thrown) {
        caughtAsKelpie = true;
        EXPECT_EQ(thrown.message, "what failed");
    }
    EXPECT_FALSE(caughtAsStandard);
    EXPECT_TRUE(caughtAsKelpie);
}

TEST(ExceptionTest, ThrowStampsTheCallersObjectAndTheThrownCopy) {
    _KpException failure("what failed");
    EXPECT_EQ(failure.file, "");
    try {
        _KpThrow(failure, "thrower.cpp", -3);
        FAIL() << "_KpThrow returned";
    } catch (const _KpException& thrown) {
        EXPECT_NE(&thrown, &failure);
        EXPECT_EQ(thrown.message, "what failed");
        EXPECT_EQ(thrown.file, "thrower.cpp");
        EXPECT_EQ(thrown.line, -3);
    }
    EXPECT_EQ(failure.message, "what failed");
    EXPECT_EQ(failure.file, "thrower.cpp");
    EXPECT_EQ(failure.line, -3);
}

TEST(ExceptionTest, CopyHoldsTheSameThreeValues) {
    _KpException source("message");
    source.file = "file.cpp";
    source.line = 42;
    const _KpException copy(source);
    EXPECT_EQ(copy.message, "message");
    EXPECT_EQ(copy.file, "file.cpp");
    EXPECT_EQ(copy.line, 42);
}

}  // namespace
}  // namespace kelpie_test
