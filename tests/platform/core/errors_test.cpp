// Errors: the per-thread last error, the system's texts through
// FormatMessageA and LocalFree, and message boxes.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

using ErrorTest = PlatformTest;

constexpr DWORD kSystemText =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;

// The text FormatMessageA gives, or "" with *ok false when it fails.
std::string SystemText(DWORD code, bool* ok) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(kSystemText, nullptr, code, LANG_USER_DEFAULT,
                                        reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    *ok = length != 0 && buffer != nullptr;
    if (!*ok)
        return "";
    std::string text(buffer, length);
    EXPECT_EQ(LocalFree(buffer), nullptr);
    return text;
}

TEST_F(ErrorTest, TheLastErrorBelongsToItsThread) {
    std::atomic<int> step{0};
    DWORD set_there = 0;
    std::thread other([&] {
        while (step.load() != 1) {
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        set_there = GetLastError();
        step.store(2);
    });
    // Starting and joining a thread may touch this thread's last error, so
    // it is set and read while the other thread runs, with no call between.
    SetLastError(ERROR_ACCESS_DENIED);
    step.store(1);
    while (step.load() != 2) {
    }
    const DWORD here = GetLastError();
    other.join();
    EXPECT_EQ(set_there, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(here, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

struct KnownText {
    DWORD code;
    const char* text;
    const char* wine_text;  // Wine's own wording where it departs; null otherwise
};

class SystemTextTest : public PlatformTest, public ::testing::WithParamInterface<KnownText> {};

TEST_P(SystemTextTest, IsTheSystemsTextEndingInALineBreak) {
    bool ok = false;
    const std::string text = SystemText(GetParam().code, &ok);
    ASSERT_TRUE(ok) << GetLastError();
#if defined(_WIN32)
    if (GetParam().wine_text != nullptr && text == GetParam().wine_text)
        return;
#endif
    EXPECT_EQ(text, GetParam().text);
}

// Windows' documented texts. Wine words a few of them its own way; only
// there does the Windows build accept Wine's wording.
INSTANTIATE_TEST_SUITE_P(
    Codes, SystemTextTest,
    ::testing::Values(
        KnownText{ERROR_SUCCESS, "The operation completed successfully.\r\n", "Success.\r\n"},
        KnownText{ERROR_ACCESS_DENIED, "Access is denied.\r\n", "Access denied.\r\n"},
        KnownText{ERROR_INVALID_HANDLE, "The handle is invalid.\r\n", "Invalid handle.\r\n"},
        KnownText{ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n",
                  "Invalid parameter.\r\n"},
        KnownText{ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n", nullptr},
        KnownText{ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n",
                  "Can't find window class.\r\n"},
        KnownText{ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n", nullptr}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(ErrorTest, AnUnknownCodeHasNoText) {
    bool ok = true;
    SetLastError(0);
    SystemText(0x2000BEEF, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST_F(ErrorTest, ACallersBufferMustHoldTheText) {
    char small[8] = {};
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_INVALID_WINDOW_HANDLE, LANG_USER_DEFAULT, small, sizeof small,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char enough[64] = {};
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_INVALID_WINDOW_HANDLE, LANG_USER_DEFAULT, enough, sizeof enough,
                             nullptr),
              std::strlen("Invalid window handle.\r\n"));
    EXPECT_STREQ(enough, "Invalid window handle.\r\n");
}

// The caption of the box that MessageBoxA showed, found as the system shows
// it: natively from the captured boxes; on Windows through a CBT hook that
// reads the box's title when it activates and presses its OK button.
class BoxWatcher {
public:
    BoxWatcher() {
#if defined(_WIN32)
        watcher_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
#endif
    }
    ~BoxWatcher() {
#if defined(_WIN32)
        UnhookWindowsHookEx(hook_);
        watcher_ = nullptr;
#endif
    }
    std::string Caption() {
#if defined(_WIN32)
        return caption_;
#else
        auto boxes = brindle::platform::testing::TakeMessageBoxes();
        return boxes.empty() ? "" : boxes.back().caption;
#endif
    }

private:
#if defined(_WIN32)
    static LRESULT CALLBACK OnCbt(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HCBT_ACTIVATE && watcher_ != nullptr && watcher_->caption_.empty()) {
            const auto box = reinterpret_cast<HWND>(wparam);
            char text[128] = {};
            GetWindowTextA(box, text, sizeof text);
            watcher_->caption_ = text;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static inline BoxWatcher* watcher_ = nullptr;
    HHOOK hook_ = nullptr;
    std::string caption_;
#endif
};

TEST_F(ErrorTest, AMessageBoxDispatchesTheThreadsMessagesWhileItIsUp) {
    HWND owner = MakeWindow(WS_OVERLAPPED | WS_SYSMENU | WS_VISIBLE);
    ASSERT_NE(owner, nullptr);
    Pump();
    PostMessageA(owner, WM_USER + 3, 0, 0);
    BoxWatcher watcher;
#if !defined(_WIN32)
    ::testing::internal::CaptureStderr();
#endif
    const int answer =
        MessageBoxA(owner, "Something failed", "Kelpie Framework Error", MB_OK | MB_ICONERROR);
#if !defined(_WIN32)
    ::testing::internal::GetCapturedStderr();
#endif
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(watcher.Caption(), "Kelpie Framework Error");
    EXPECT_EQ(recorder_.Count(WM_USER + 3, owner), 1);
}

TEST_F(ErrorTest, LocalFreeOfNullIsNull) {
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

// Wine shows a box for any style and waits for a user; Windows, and our
// implementation, refuse a style beyond the button sets.
#if !defined(_WIN32)
TEST_F(ErrorTest, MessageBoxStylesBeyondTheButtonSetsFail) {
    SetLastError(0);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x0000000F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
}
#endif

// FORMAT_MESSAGE_FROM_STRING: the caller's text with its inserts and
// escapes, from an argument array or the caller's variable arguments.
std::string FromString(const char* format, DWORD flags, const DWORD_PTR* arguments) {
    char buffer[128] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_STRING | flags, format, 0, 0, buffer, sizeof buffer,
                       reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
    return length == 0 ? "<failed>" : std::string(buffer, length);
}

std::string FromStringVarArgs(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char buffer[128] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, sizeof buffer, &arguments);
    va_end(arguments);
    return length == 0 ? "<failed>" : std::string(buffer, length);
}

TEST_F(ErrorTest, FormatMessageFormatsTheCallersString) {
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>("Ann"), 3, 0x2A,
                                   reinterpret_cast<DWORD_PTR>("xy")};
    const struct {
        const char* format;
        DWORD flags;
        const char* expected;
    } cases[] = {
        {"Hello %1, you have %2!d! items.%n", FORMAT_MESSAGE_ARGUMENT_ARRAY,
         "Hello Ann, you have 3 items.\r\n"},
        {"%2!u!-%3!x!-%3!04X!-%4!5s!|%1!-5s!|", FORMAT_MESSAGE_ARGUMENT_ARRAY,
         "3-2a-002A-   xy|Ann  |"},
        {"100%% %t%.%!% done%0 and more", FORMAT_MESSAGE_ARGUMENT_ARRAY, "100% \t.! done"},
        {"kept %1 and %2!d! %n", FORMAT_MESSAGE_IGNORE_INSERTS, "kept %1 and %2!d! \r\n"},
        // The text's own line breaks stay; with the widest width mask they
        // are left out, and only %n breaks the line.
        {"one\r\ntwo\r\n", FORMAT_MESSAGE_ARGUMENT_ARRAY, "one\r\ntwo\r\n"},
        {"one\r\ntwo\nthree%nfour\r\n",
         FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_MAX_WIDTH_MASK, "one two three\r\nfour "},
        // Nothing to give: 0, the count, as for a failure.
        {"", FORMAT_MESSAGE_ARGUMENT_ARRAY, "<failed>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromString(c.format, c.flags, arguments), c.expected) << c.format;
    }
    EXPECT_EQ(FromStringVarArgs("%1 is %2!d!", "seven", 7), "seven is 7");
}

// Inserts run from %1 to %99: a third digit is the text after the insert.
TEST_F(ErrorTest, FormatMessageTakesTwoDigitInserts) {
    std::vector<std::string> texts;
    for (int k = 1; k <= 99; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "<%d>", k);
        texts.push_back(text);
    }
    std::vector<DWORD_PTR> arguments;
    for (const std::string& text : texts)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%99", "<99>"},
        {"%10|%1|%19!s!", "<10>|<1>|<19>"},
        {"%100", "<10>0"},
        {"%990", "<99>0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromString(c.format, FORMAT_MESSAGE_ARGUMENT_ARRAY, arguments.data()), c.expected)
            << c.format;
    }
    EXPECT_EQ(FromStringVarArgs("%10 %2!d!", "a", 2, "c", "d", "e", "f", "g", "h", "i", "j"),
              "j 2");
}

// An insert's conversion is printf's, size prefixes included: h narrows
// to 16 bits, hh to 8, l and I32 to 32, ll and I64 take all 64 bits of an
// array element; lc is a wide character.
TEST_F(ErrorTest, FormatMessageInsertsHonourTheirSizePrefixes) {
    const DWORD_PTR arguments[] = {0x12345,       0xFFFF, 0x8000, 0x1FFFFFFFFull,
                                   ~DWORD_PTR{0}, 0x41,   0x80,   0x1FF};
    const struct {
        const char* format;
        const char* expected;
        const char* wine;  // Wine's answer where it departs; null otherwise
    } cases[] = {
        {"%1!hd!", "9029", nullptr},
        {"%2!hd! %2!hi!", "-1 -1", nullptr},
        {"%1!hu! %1!hx! %1!hX!", "9029 2345 2345", nullptr},
        {"%3!hd! %3!hu!", "-32768 32768", nullptr},
        {"%2!ho!", "177777", nullptr},
        {"%4!lu! %4!ld! %4!lx!", "4294967295 -1 ffffffff", nullptr},
        {"%4!I32u!", "4294967295", nullptr},
        {"%4!llu! %4!llx! %4!I64u! %4!I64x!", "8589934591 1ffffffff 8589934591 1ffffffff", nullptr},
        {"%5!I64d! %5!lld! %5!d! %5!u!", "-1 -1 -1 4294967295", nullptr},
        {"%6!c!%6!hc!%6!lc!", "AAA", nullptr},
        {"%1!08hx!|%3!-8hd!|", "00002345|-32768  |", nullptr},
        // printf's hh is a char; Wine reads it as h.
        {"%7!hhd! %8!hhu!", "-128 255", "128 511"},
    };
    for (const auto& c : cases) {
        const std::string got = FromString(c.format, FORMAT_MESSAGE_ARGUMENT_ARRAY, arguments);
#if defined(_WIN32)
        if (c.wine != nullptr && got == c.wine)
            continue;
#endif
        EXPECT_EQ(got, c.expected) << c.format;
    }
    // From the caller's variable arguments, where narrow values arrive as ints.
    EXPECT_EQ(
        FromStringVarArgs("%1!hd! %2!hu! %3!I64x! %4!d!", 0x12345, 0x1FFFF, 0x123456789ull, 5),
        "9029 65535 123456789 5");
}

// Wide strings are not formatted here (see the departures); nor are size
// prefixes printf does not give the type.
#if !defined(_WIN32)
TEST_F(ErrorTest, FormatMessageRefusesWideStringsAndMismatchedPrefixes) {
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>("text")};
    for (const char* format : {"%1!ls!", "%1!ws!", "%1!S!", "%1!lls!", "%1!I64c!", "%1!zu!"}) {
        SetLastError(0);
        EXPECT_EQ(FromString(format, FORMAT_MESSAGE_ARGUMENT_ARRAY, arguments), "<failed>")
            << format;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << format;
    }
}
#endif

// An empty result is no result: 0 with ERROR_NO_WORK_DONE, no buffer
// allocated, and the caller's buffer untouched.
TEST_F(ErrorTest, FormatMessageGivesNoBufferForAnEmptyResult) {
#if !defined(_WIN32)
    const int blocks_before = brindle::platform::testing::Live().local_allocations;
#endif
    for (const char* format : {"", "%0", "%0abc"}) {
        char* allocated = reinterpret_cast<char*>(&allocated);  // not null, not a block
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                 format, 0, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr),
                  0u)
            << format;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_WORK_DONE)) << format;
        EXPECT_EQ(allocated, nullptr) << format;
        char buffer[8] = "unset";
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, sizeof buffer,
                                 nullptr),
                  0u)
            << format;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_WORK_DONE)) << format;
        EXPECT_STREQ(buffer, "unset") << format;
    }
#if !defined(_WIN32)
    EXPECT_EQ(brindle::platform::testing::Live().local_allocations, blocks_before);
#endif
}

TEST_F(ErrorTest, FormatMessageFromAStringCanAllocateTheBuffer) {
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>("world")};
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
        "hello %1", 0, 0, reinterpret_cast<LPSTR>(&buffer), 0,
        reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
    ASSERT_EQ(length, 11u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "hello world");
    EXPECT_EQ(LocalFree(buffer), nullptr);
    char small[4] = {};
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "hello %1",
                             0, 0, small, sizeof small,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments))),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the size is the least to allocate; a
// least past what any output may take is refused rather than allocated.
TEST_F(ErrorTest, FormatMessageAllocatesNoHugeMinimum) {
    for (const auto& [minimum, expected] :
         {std::pair{DWORD{0}, DWORD{3}}, std::pair{DWORD{100}, DWORD{3}},
          std::pair{DWORD{0x7FFFFFFF}, DWORD{0}}, std::pair{DWORD{0xFFFFFFFF}, DWORD{0}}}) {
        char* buffer = nullptr;
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, "abc",
                                 0, 0, reinterpret_cast<LPSTR>(&buffer), minimum, nullptr),
                  expected)
            << minimum;
        if (expected == 0) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << minimum;
            EXPECT_EQ(buffer, nullptr) << minimum;
        } else {
            ASSERT_NE(buffer, nullptr) << minimum;
            EXPECT_STREQ(buffer, "abc");
        }
        if (buffer != nullptr)
            LocalFree(buffer);
    }
}

// Long inserts are whole; past 64 KB the output is refused.
TEST_F(ErrorTest, FormatMessageFromAStringIsBoundedAt64Kilobytes) {
    const DWORD flags =
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    for (const auto& [length, format, expected] :
         {std::tuple{size_t{5000}, "<%1>", DWORD{5002}}, std::tuple{size_t{70000}, "%1", DWORD{0}},
          std::tuple{size_t{1}, "%1!70000s!", DWORD{0}}}) {
        const std::string insert(length, 'x');
        const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(insert.c_str())};
        char* buffer = nullptr;
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(flags, format, 0, 0, reinterpret_cast<LPSTR>(&buffer), 0,
                                 reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments))),
                  expected)
            << format;
        if (expected == 0) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << format;
        } else {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(std::string(buffer), "<" + insert + ">");
        }
        if (buffer != nullptr)
            LocalFree(buffer);
    }
}

}  // namespace
}  // namespace conformance
