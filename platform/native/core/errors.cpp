// Last-error codes, their system texts, and the local memory that
// FormatMessageA hands out.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/native/core/state.h"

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
                                  FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_STRING |
                                  FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_MAX_WIDTH_MASK;
// FormatMessageA's output is at most 64 KB.
constexpr size_t kMaxFormatted = 64 * 1024;
constexpr int kMaxInsert = 99;

// One insert's printf conversion: "%1!-5hd!" is flags "-", width 5, size
// kShort, type 'd'; no "!...!" is "s". Width and precision are kept as
// numbers, read without overflow, so they are bounded before anything is
// formatted.
struct Conversion {
    enum class Size { kDefault, kChar, kShort, kLong, kWide };
    std::string flags;       // any of "-+ #0"
    int64_t width = -1;      // -1: none
    int64_t precision = -1;  // -1: none
    Size size = Size::kDefault;
    char type = 's';

    bool wide_integer() const { return size == Size::kWide; }
    // lc, wc and C: a wide character.
    bool wide_character() const { return type == 'C'; }
};

// A decimal number at `*text`, moved past; saturates well above any bound.
int64_t ReadNumber(std::string_view* text) {
    constexpr int64_t kSaturation = int64_t{1} << 40;
    int64_t number = 0;
    while (!text->empty() && (*text)[0] >= '0' && (*text)[0] <= '9') {
        number = std::min(kSaturation, number * 10 + ((*text)[0] - '0'));
        text->remove_prefix(1);
    }
    return number;
}

// The size prefix at the start of `*text` (h, hh, l, ll, I32, I64, w),
// moved past.
Conversion::Size ReadSize(std::string_view* text) {
    using Size = Conversion::Size;
    const struct {
        std::string_view prefix;
        Size size;
    } kPrefixes[] = {{"I64", Size::kWide}, {"I32", Size::kLong}, {"ll", Size::kWide},
                     {"hh", Size::kChar},  {"h", Size::kShort},  {"l", Size::kLong},
                     {"w", Size::kLong}};
    for (const auto& [prefix, size] : kPrefixes)
        if (text->starts_with(prefix)) {
            text->remove_prefix(prefix.size());
            return size;
        }
    return Size::kDefault;
}

// False for what is not ours: wide strings, '*' widths, pointers, floating
// point, and size prefixes that do not fit the type.
bool ParseConversion(std::string_view text, Conversion* out) {
    while (!text.empty() && std::strchr("-+ #0", text[0]) != nullptr) {
        out->flags += text[0];
        text.remove_prefix(1);
    }
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        out->width = ReadNumber(&text);
    if (!text.empty() && text[0] == '.') {
        text.remove_prefix(1);
        out->precision = ReadNumber(&text);
    }
    const bool wide_prefix = text.starts_with("l") || text.starts_with("w");
    out->size = ReadSize(&text);
    if (text.size() != 1 || std::strchr("diuxXocCs", text[0]) == nullptr)
        return false;
    out->type = text[0];
    if (out->type == 'c' && wide_prefix && out->size == Conversion::Size::kLong)
        out->type = 'C';  // lc, wc
    if (out->type == 's')
        return out->size != Conversion::Size::kLong && out->size != Conversion::Size::kWide;
    if (out->type == 'c' || out->type == 'C')
        return out->size != Conversion::Size::kWide;
    return true;
}

// The arguments of the inserts: an array of pointer-sized values, or the
// caller's variable arguments, read once, in order, each as its insert's
// conversion says.
class InsertArguments {
public:
    InsertArguments(const DWORD_PTR* array, va_list* list) : array_(array), list_(list) {}

    // Reads the variable arguments 1..count, each as its insert's
    // conversion says (one the text does not use is read as a pointer).
    // Narrower integers and characters arrive promoted to int.
    void ReadList(const std::vector<Conversion>& conversions) {
        if (list_ == nullptr)
            return;
        for (const Conversion& c : conversions) {
            if (c.type == 's')
                values_.push_back(reinterpret_cast<DWORD_PTR>(va_arg(*list_, const char*)));
            else if (c.wide_integer())
                values_.push_back(static_cast<DWORD_PTR>(va_arg(*list_, unsigned long long)));
            else
                values_.push_back(static_cast<DWORD_PTR>(va_arg(*list_, unsigned int)));
        }
    }
    bool Present() const { return array_ != nullptr || list_ != nullptr; }
    DWORD_PTR At(int number) const {
        return array_ != nullptr ? array_[number - 1] : values_[static_cast<size_t>(number - 1)];
    }

private:
    const DWORD_PTR* array_;
    va_list* list_;
    std::vector<DWORD_PTR> values_;
};

// Appends one printf conversion of `value`; false (and the last error set)
// when it cannot be made or would pass the output's bound. The format's
// width and precision are bounded already, so measuring it is quick.
template <typename T>
bool AppendPrinted(const std::string& format, T value, std::string* out) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length < 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (out->size() + static_cast<size_t>(length) > kMaxFormatted) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    const size_t start = out->size();
    out->resize(start + static_cast<size_t>(length) + 1);
    std::snprintf(out->data() + start, static_cast<size_t>(length) + 1, format.c_str(), value);
    out->resize(start + static_cast<size_t>(length));
    return true;
}

bool IsSigned(char type) {
    return type == 'd' || type == 'i';
}

// An integer insert, narrowed to its size here, so the C library only ever
// sees an int, an unsigned or a 64-bit value.
bool AppendInteger(const Conversion& c, const std::string& format, DWORD_PTR value,
                   std::string* out) {
    using Size = Conversion::Size;
    const bool is_signed = IsSigned(c.type);
    switch (c.size) {
        case Size::kWide:
            return is_signed
                       ? AppendPrinted(format + "ll" + c.type, static_cast<long long>(value), out)
                       : AppendPrinted(format + "ll" + c.type,
                                       static_cast<unsigned long long>(value), out);
        case Size::kShort:
            return is_signed
                       ? AppendPrinted(format + c.type,
                                       static_cast<int>(static_cast<int16_t>(value)), out)
                       : AppendPrinted(format + c.type,
                                       static_cast<unsigned>(static_cast<uint16_t>(value)), out);
        case Size::kChar:
            return is_signed
                       ? AppendPrinted(format + c.type,
                                       static_cast<int>(static_cast<int8_t>(value)), out)
                       : AppendPrinted(format + c.type,
                                       static_cast<unsigned>(static_cast<uint8_t>(value)), out);
        default:
            return is_signed ? AppendPrinted(format + c.type,
                                             static_cast<int>(static_cast<int32_t>(value)), out)
                             : AppendPrinted(format + c.type, static_cast<unsigned>(value), out);
    }
}

// One insert, formatted. A width or an integer's precision past the
// output's bound could only make too long an output: refused at once (122)
// rather than padded first. A string's precision only shortens it.
bool AppendInsert(const Conversion& c, DWORD_PTR value, std::string* out) {
    const auto limit = static_cast<int64_t>(kMaxFormatted);
    const bool is_text = c.type == 's' || c.type == 'c' || c.type == 'C';
    if (c.width > limit || (!is_text && c.precision > limit)) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::string format = "%" + c.flags;
    if (c.width >= 0)
        format += std::to_string(c.width);
    if (c.precision >= 0) {
        format += '.';
        format += std::to_string(std::min(c.precision, limit + 1));
    }
    if (c.type == 's') {
        const char* text = reinterpret_cast<const char*>(value);
        return AppendPrinted(format + 's', text != nullptr ? text : "", out);
    }
    if (c.type == 'c')
        return AppendPrinted(format + 'c', static_cast<int>(static_cast<unsigned char>(value)),
                             out);
    if (c.type == 'C') {
        // A wide character in this narrow output: ASCII as itself, anything
        // else as '?' (there are no code pages here).
        const auto wide = static_cast<uint16_t>(value);
        return AppendPrinted(format + 'c', wide < 0x80 ? static_cast<int>(wide) : int{'?'}, out);
    }
    return AppendInteger(c, format, value, out);
}

// The caller's text with its escapes and inserts: %1..%99 (with an optional
// !printf conversion!), %n (a line break), %r, %t, %0 (the end, with no
// line break) and %x for any other x. With FORMAT_MESSAGE_IGNORE_INSERTS
// the inserts stay as they are. With the widest width mask the text's own
// line breaks become spaces. False (and the last error set) when the text
// cannot be formatted.
class StringFormatter {
public:
    StringFormatter(std::string_view text, DWORD flags) : text_(text), flags_(flags) {}

    bool Format(InsertArguments* arguments, std::string* out) {
        if (!ignore_inserts()) {
            std::vector<Conversion> conversions;
            if (!Scan(&conversions))
                return Fail(ERROR_INVALID_PARAMETER);
            if (!conversions.empty() && !arguments->Present())
                return Fail(ERROR_INVALID_PARAMETER);
            arguments->ReadList(conversions);
        }
        for (size_t i = 0; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '\r' || c == '\n') {
                AppendLineBreak(&i, out);
            } else if (c != '%' || i + 1 == text_.size()) {
                out->push_back(c);
            } else if (!Escape(&i, arguments, out)) {
                return false;
            } else if (done_) {
                break;
            }
            if (out->size() > kMaxFormatted)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        return true;
    }

private:
    bool ignore_inserts() const { return (flags_ & FORMAT_MESSAGE_IGNORE_INSERTS) != 0; }
    static bool Fail(DWORD error) {
        SetError(error);
        return false;
    }

    // Reads the insert at `*i` (just past the '%'): its number and
    // conversion. Moves *i past it.
    bool ReadInsert(size_t* i, int* number, Conversion* conversion) const {
        *number = text_[*i] - '0';
        if (*i + 1 < text_.size() && text_[*i + 1] >= '0' && text_[*i + 1] <= '9')
            *number = *number * 10 + (text_[++*i] - '0');
        if (*i + 1 < text_.size() && text_[*i + 1] == '!') {
            const size_t end = text_.find('!', *i + 2);
            if (end == std::string_view::npos)
                return false;
            if (!ParseConversion(text_.substr(*i + 2, end - *i - 2), conversion))
                return false;
            *i = end;
        }
        return *number >= 1 && *number <= kMaxInsert;
    }

    // The conversion of every insert 1..highest, for reading a va_list.
    bool Scan(std::vector<Conversion>* conversions) const {
        for (size_t i = 0; i + 1 < text_.size(); ++i) {
            if (text_[i] != '%')
                continue;
            ++i;
            if (text_[i] < '1' || text_[i] > '9')
                continue;
            int number = 0;
            Conversion conversion;
            if (!ReadInsert(&i, &number, &conversion))
                return false;
            if (conversions->size() < static_cast<size_t>(number))
                conversions->resize(static_cast<size_t>(number));
            (*conversions)[static_cast<size_t>(number - 1)] = conversion;
        }
        return true;
    }

    void AppendLineBreak(size_t* i, std::string* out) const {
        const bool pair = text_[*i] == '\r' && *i + 1 < text_.size() && text_[*i + 1] == '\n';
        if ((flags_ & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK) {
            out->push_back(' ');
        } else {
            out->push_back(text_[*i]);
            if (pair)
                out->push_back('\n');
        }
        if (pair)
            ++*i;
    }

    // `*i` is at a '%' with something after it.
    bool Escape(size_t* i, InsertArguments* arguments, std::string* out) {
        const size_t start = (*i)++;
        const char c = text_[*i];
        if (c >= '1' && c <= '9') {
            int number = 0;
            Conversion conversion;
            if (!ReadInsert(i, &number, &conversion))
                return Fail(ERROR_INVALID_PARAMETER);
            if (ignore_inserts()) {
                out->append(text_.substr(start, *i + 1 - start));
                return true;
            }
            return AppendInsert(conversion, arguments->At(number), out);
        }
        switch (c) {
            case '0':
                done_ = true;
                break;
            case 'n':
                out->append("\r\n");
                break;
            case 'r':
                out->push_back('\r');
                break;
            case 't':
                out->push_back('\t');
                break;
            default:
                out->push_back(c);
                break;
        }
        return true;
    }

    std::string_view text_;
    DWORD flags_;
    bool done_ = false;
};

// Hands `text` to the caller: into its buffer, or into one allocated for it.
// An empty text is no result: 0 with ERROR_NO_WORK_DONE, and no buffer.
DWORD Deliver(std::string_view text, DWORD flags, LPSTR buffer, DWORD size) {
    const auto length = static_cast<DWORD>(text.size());
    if (length == 0) {
        SetError(ERROR_NO_WORK_DONE);
        return 0;
    }
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // The size asked for is a minimum, and no buffer is larger than the
        // output's bound: a caller's huge minimum allocates nothing.
        if (size > kMaxFormatted) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const DWORD bytes = length + 1 > size ? length + 1 : size;
        auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
        if (block == nullptr)
            return 0;
        std::memcpy(block, text.data(), length);
        block[length] = '\0';
        *reinterpret_cast<char**>(buffer) = block;
        return length;
    }
    if (size < length + 1) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

DWORD FormatFromString(DWORD flags, const char* source, LPSTR buffer, DWORD size, void* arguments) {
    if (source == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool is_array = (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
    InsertArguments inserts(is_array ? static_cast<const DWORD_PTR*>(arguments) : nullptr,
                            is_array ? nullptr : static_cast<va_list*>(arguments));
    std::string text;
    if (!StringFormatter(source, flags).Format(&inserts, &text))
        return 0;
    return Deliver(text, flags, buffer, size);
}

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

// The largest block LocalAlloc tries to make: the machine's memory (and
// never more than a pointer difference holds). No heap can give more.
size_t LargestLocalBlock() {
    static const size_t largest = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page_size = sysconf(_SC_PAGESIZE);
        const auto most = static_cast<size_t>(PTRDIFF_MAX);
        if (pages <= 0 || page_size <= 0)
            return most;
        const auto page_count = static_cast<size_t>(pages);
        const auto bytes_per_page = static_cast<size_t>(page_size);
        return page_count > most / bytes_per_page ? most : page_count * bytes_per_page;
    }();
    return largest;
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
    // Refused before the allocator sees it, so the answer is the same under
    // every allocator (some end the process on an impossible request).
    if (uBytes > LargestLocalBlock()) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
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
    const DWORD source = dwFlags & (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_STRING);
    if ((dwFlags & ~kSupportedFlags) != 0 || source == 0 ||
        source == (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_STRING)) {
        // Modules are not sources we keep.
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpBuffer == nullptr) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The caller's pointer names a buffer only when one is allocated; a
    // failure leaves it null, so freeing it afterwards is harmless.
    if ((dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0)
        *reinterpret_cast<char**>(lpBuffer) = nullptr;
    if (source == FORMAT_MESSAGE_FROM_STRING)
        return FormatFromString(dwFlags, static_cast<const char*>(lpSource), lpBuffer, nSize,
                                Arguments);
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
    return Deliver(Shaped(text, dwFlags), dwFlags, lpBuffer, nSize);
}

}  // extern "C"
