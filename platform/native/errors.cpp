// Last-error codes, their system texts, and the local memory that
// FormatMessageA hands out.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/native/state.h"

namespace brindle::platform::native {
namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

// The system's English texts for every code this implementation sets, and a
// few that callers commonly show. Each ends in "\r\n", as Windows' do.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_OUTOFMEMORY,
     "Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_NOACCESS, "Invalid access to memory location.\r\n"},
    {ERROR_INVALID_FLAGS, "Invalid flags.\r\n"},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected.\r\n"},
    {ERROR_REQUEST_ABORTED, "The request was aborted.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle.\r\n"},
    {ERROR_INVALID_CURSOR_HANDLE, "Invalid cursor handle.\r\n"},
    {ERROR_INVALID_ACCEL_HANDLE, "Invalid accelerator table handle.\r\n"},
    {ERROR_TLW_WITH_WSCHILD, "Cannot create a top-level child window.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
    {ERROR_WINDOW_OF_OTHER_THREAD, "Invalid window; it belongs to other thread.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist.\r\n"},
    {ERROR_CLASS_HAS_WINDOWS, "Class still has open windows.\r\n"},
    {ERROR_INVALID_INDEX, "Invalid index.\r\n"},
    {ERROR_INVALID_ICON_HANDLE, "Invalid icon handle.\r\n"},
    {ERROR_INVALID_MSGBOX_STYLE, "Invalid message box style.\r\n"},
    {ERROR_INVALID_THREAD_ID, "Invalid thread identifier.\r\n"},
    {ERROR_INVALID_SHOWWIN_COMMAND, "Invalid ShowWindow command.\r\n"},
    {ERROR_NO_SYSTEM_RESOURCES,
     "Insufficient system resources exist to complete the requested service.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     "The specified resource language ID cannot be found in the image file.\r\n"},
    {ERROR_NOT_ENOUGH_QUOTA, "Not enough quota is available to process this command.\r\n"},
};

const char* TextOf(DWORD code) {
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

// Our texts are English; any neutral, default or English language finds them.
bool KnownLanguage(DWORD language) {
    const DWORD primary = language & 0x3FF;
    return language == 0 || primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

constexpr DWORD kSupportedFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                  FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK;

// A text with an insert (%1) cannot be formatted without its arguments;
// only FORMAT_MESSAGE_IGNORE_INSERTS returns it as it stands.
bool HasInserts(std::string_view text) {
    return text.find('%') != std::string_view::npos;
}

// FORMAT_MESSAGE_MAX_WIDTH_MASK drops the text's own line breaks, here the
// final one. Other widths would wrap lines; our texts are one line each.
std::string_view Shaped(std::string_view text, DWORD flags) {
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK &&
        text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        text.remove_suffix(2);
    return text;
}

}  // namespace
}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

DWORD WINAPI GetLastError(void) {
    return ThisThread().last_error;
}

void WINAPI SetLastError(DWORD dwErrCode) {
    ThisThread().last_error = dwErrCode;
}

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    if ((uFlags & ~static_cast<UINT>(LMEM_ZEROINIT)) != 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* block = (uFlags & LMEM_ZEROINIT) != 0 ? std::calloc(uBytes ? uBytes : 1, 1)
                                                : std::malloc(uBytes ? uBytes : 1);
    if (block == nullptr) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    try {
        state.local_blocks.insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return block;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    if (hMem == nullptr)
        return nullptr;
    State& state = GetState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.local_blocks.erase(hMem) == 0) {
            SetError(ERROR_INVALID_HANDLE);
            return hMem;
        }
    }
    std::free(hMem);
    return nullptr;
}

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                            LPSTR lpBuffer, DWORD nSize, void* Arguments) {
    (void)lpSource;
    (void)Arguments;
    if ((dwFlags & ~kSupportedFlags) != 0 || (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0) {
        // Strings, modules and argument arrays are not sources we keep.
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpBuffer == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!KnownLanguage(dwLanguageId)) {
        SetError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const char* text = TextOf(dwMessageId);
    if (text == nullptr) {
        SetError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    if (HasInserts(text) && (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view shaped = Shaped(text, dwFlags);
    const auto length = static_cast<DWORD>(shaped.size());
    if ((dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        const DWORD size = length + 1 > nSize ? length + 1 : nSize;
        auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, size));
        if (block == nullptr)
            return 0;
        std::memcpy(block, shaped.data(), length);
        block[length] = '\0';
        *reinterpret_cast<char**>(lpBuffer) = block;
        return length;
    }
    if (nSize < length + 1) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, shaped.data(), length);
    lpBuffer[length] = '\0';
    return length;
}

}  // extern "C"
