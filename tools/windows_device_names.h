// The names that Windows takes for devices rather than files, in any
// directory: the exporter writes to them in place, and refuses a --name
// pattern that makes one.
#pragma once

#include <string_view>

namespace brindle::exporter {

// Whether Windows takes a file name as a device: CON, PRN, AUX, NUL, COM0-9
// or LPT0-9 in any case, alone, before an extension or before a colon
// ("NUL:"), in any directory.
bool IsWindowsDeviceName(std::string_view file_name);

// Whether Windows takes a file name as the console: CON, as above.
bool IsWindowsConsoleName(std::string_view file_name);

}  // namespace brindle::exporter
