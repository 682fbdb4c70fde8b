// Failure reporting: the error box and the framework's exception.
#include <kelpie/KpErrors.h>

#include <cstdio>
#include <vector>

namespace {

// The system text's flags: FORMAT_MESSAGE_ALLOCATE_BUFFER |
// FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM.
constexpr DWORD kSystemTextFlags = 0x1300;
// LANG_USER_DEFAULT: neutral language, default sublanguage.
constexpr DWORD kUserDefaultLanguage = 0x0400;

// Ends in a line break like the system's texts, so "Number" keeps its line.
constexpr const char* kUnknownErrorText = "Unknown error.\n";

constexpr const char* kReportFormat =
    "The Win32 error\n%sNumber %i\n\nOccured in file\n%s\nLine %i";
constexpr const char* kReportCaption = "Kelpie Framework Error";

}  // namespace

_KpException::_KpException(const char* message) : message(message) {}

_KpException::_KpException(const _KpException& other)
    : message(other.message), file(other.file), line(other.line) {}

_KpException::~_KpException() = default;

void _KpThrow(_KpException& exception, const char* file, int32_t line) {
    exception.file = file;
    exception.line = line;
    throw _KpException(exception);
}

std::string _KpGetLastErrorText() {
    const DWORD code = GetLastError();
    char* systemText = nullptr;
    const DWORD length = FormatMessageA(kSystemTextFlags, nullptr, code, kUserDefaultLanguage,
                                        reinterpret_cast<LPSTR>(&systemText), 0, nullptr);
    if (length == 0 || systemText == nullptr) {
        if (systemText != nullptr)
            LocalFree(systemText);
        return kUnknownErrorText;
    }
    std::string text(systemText, length);
    LocalFree(systemText);
    return text;
}

void _KpReportWin32Error(const char* file, int32_t line) {
    // The number shown is the code read here, whatever fetching its text
    // does to the thread's last-error code.
    const DWORD code = GetLastError();
    const std::string text = _KpGetLastErrorText();
    if (file == nullptr)
        file = "";

    // Measured first, so no text or file name can overflow the buffer.
    const int32_t number = static_cast<int32_t>(code);
    const int length = std::snprintf(nullptr, 0, kReportFormat, text.c_str(), number, file, line);
    if (length < 0)
        return;
    std::vector<char> report(static_cast<size_t>(length) + 1);
    std::snprintf(report.data(), report.size(), kReportFormat, text.c_str(), number, file, line);

    MessageBoxA(GetActiveWindow(), report.data(), kReportCaption, MB_ICONERROR);
}
