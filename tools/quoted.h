// Quoting of user-given text in the exporter's one-line messages.
#pragma once

#include <string>
#include <string_view>

namespace brindle::exporter {

// 'text' in single quotes, with control characters shown as '?', so that an
// argument or path holding a newline cannot break the message into lines.
inline std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        quoted += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace brindle::exporter
