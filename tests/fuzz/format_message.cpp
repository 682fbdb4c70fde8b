// FormatMessageA with FORMAT_MESSAGE_FROM_STRING. The input is a header of
// four bytes, then NUL-separated texts: the message text, then the insert
// arguments (%1 is the second text, %2 the third, and so on; every argument
// is a string, so any conversion the text asks for reads it safely, as an
// integer or as text).
//
//   byte 0: bit 0 FORMAT_MESSAGE_IGNORE_INSERTS, bit 1 ALLOCATE_BUFFER,
//           bit 2 an argument array (otherwise no arguments at all)
//   byte 1: the width mask (the flags' low byte, FORMAT_MESSAGE_MAX_WIDTH_MASK
//           at 0xFF)
//   bytes 2, 3: nSize, little-endian: the caller's buffer, or the least to
//           allocate (times 4, so that past 64 KB is reached)
//
// Whatever the input: the call returns at once (libFuzzer's -timeout),
// the result is at most 64 KB and ends with a NUL where the length says; a
// failure sets an error, leaves the caller's buffer as it was and allocates
// nothing; an allocated buffer holds at least nSize bytes and is freed by
// LocalFree; a text without '%' comes out as it went in (its line breaks
// made spaces under the widest width mask).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <kelpie/win32.h>

namespace {

// A broken invariant ends the run, naming itself.
void Check(bool holds, int line = __builtin_LINE()) {
    if (holds)
        return;
    std::fprintf(stderr, "%s:%d: invariant broken\n", __FILE__, line);
    std::abort();
}

constexpr size_t kMaxArguments = 99;
constexpr DWORD kMaxOutput = 64 * 1024;
constexpr unsigned char kUntouched = 0xA5;

struct Input {
    DWORD flags = FORMAT_MESSAGE_FROM_STRING;
    DWORD size = 0;
    std::string text;
    std::vector<std::string> arguments;
};

Input Parse(const uint8_t* data, size_t size) {
    Input input;
    if (size < 4)
        return input;
    if ((data[0] & 1) != 0)
        input.flags |= FORMAT_MESSAGE_IGNORE_INSERTS;
    if ((data[0] & 2) != 0)
        input.flags |= FORMAT_MESSAGE_ALLOCATE_BUFFER;
    const bool has_arguments = (data[0] & 4) != 0;
    if (has_arguments)
        input.flags |= FORMAT_MESSAGE_ARGUMENT_ARRAY;
    input.flags |= data[1];
    input.size = static_cast<DWORD>(data[2] | (data[3] << 8));
    if ((input.flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0)
        input.size *= 4;
    std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const size_t end = rest.find('\0');
    input.text = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (has_arguments && input.arguments.size() < kMaxArguments) {
        const size_t next = rest.find('\0');
        input.arguments.emplace_back(rest.substr(0, next));
        if (next == std::string_view::npos)
            break;
        rest = rest.substr(next + 1);
    }
    if (has_arguments)
        input.arguments.resize(kMaxArguments);  // the rest are empty strings
    return input;
}

// Without '%' the text is copied: every character as it is, and under the
// widest width mask each line break ("\r\n", "\r" or "\n") as one space.
std::string Copied(std::string_view text, DWORD flags) {
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK)
        return std::string(text);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.push_back(' ');
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Input input = Parse(data, size);
    if (size < 4)
        return 0;
    std::vector<DWORD_PTR> arguments;
    for (const std::string& argument : input.arguments)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(argument.c_str()));
    void* argument_array = arguments.empty() ? nullptr : arguments.data();
    const bool allocate = (input.flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;

    std::vector<unsigned char> buffer(allocate ? 0 : input.size + 1, kUntouched);
    char* allocated = reinterpret_cast<char*>(&allocated);  // not null: the call must set it
    LPSTR target =
        allocate ? reinterpret_cast<LPSTR>(&allocated) : reinterpret_cast<LPSTR>(buffer.data());
    SetLastError(0);
    const DWORD length = FormatMessageA(input.flags, input.text.c_str(), 0, 0, target, input.size,
                                        static_cast<va_list*>(argument_array));
    const DWORD error = GetLastError();
    if (length == 0) {
        Check(error != 0);
        if (allocate) {
            Check(allocated == nullptr);
        } else {
            for (unsigned char byte : buffer)
                Check(byte == kUntouched);
        }
        return 0;
    }
    Check(length <= kMaxOutput);
    const char* out = allocate ? allocated : reinterpret_cast<const char*>(buffer.data());
    Check(out != nullptr);
    Check(out[length] == '\0');
    if (allocate) {
        // The block holds the least size asked for: the sanitizer checks the read.
        if (input.size > 0) {
            const volatile char last = allocated[input.size - 1];
            static_cast<void>(last);
        }
    } else {
        // Nothing past the text and its NUL is written.
        Check(length < input.size);
        for (size_t i = length + 1; i < buffer.size(); ++i)
            Check(buffer[i] == kUntouched);
    }
    if (input.text.find('%') == std::string::npos)
        Check(std::string_view(out, length) == Copied(input.text, input.flags));
    if (allocate)
        Check(LocalFree(allocated) == nullptr);
    return 0;
}
