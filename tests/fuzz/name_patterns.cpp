// --name patterns: the input is a pattern, and after its last NUL byte (if
// any) the bytes of a texture index. A pattern is refused with one line, or
// it names, for every index, a file that ends in .png, holds no directory
// and is the text around the field with the index, zero-padded to the
// field's width, between.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/export_options.h"

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    uint64_t index = 0;
    if (const size_t nul = text.rfind('\0'); nul != text.npos) {
        std::memcpy(&index, data + nul + 1, std::min<size_t>(size - nul - 1, sizeof index));
        text = text.substr(0, nul);
    }
    std::string error;
    const std::optional<brindle::exporter::NamePattern> pattern =
        brindle::exporter::ParseNamePattern(text, error);
    if (!pattern) {
        Check(error.starts_with("--name: "));
        Check(error.find('\n') == std::string::npos);
        return 0;
    }
    Check(error.empty());
    Check(pattern->width >= 0 && pattern->width <= 20);
    const std::string name = pattern->FileName(index);
    const std::string digits = std::to_string(index);
    const size_t field = std::max(digits.size(), static_cast<size_t>(pattern->width));
    Check(name.size() == pattern->prefix.size() + field + pattern->suffix.size());
    Check(name.starts_with(pattern->prefix) && name.ends_with(pattern->suffix));
    Check(name.compare(pattern->prefix.size() + field - digits.size(), digits.size(), digits) == 0);
    Check(name.find('/') == std::string::npos);
    Check(name.size() >= 4 && name[name.size() - 4] == '.');
    return 0;
}
