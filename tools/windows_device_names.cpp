#include "tools/windows_device_names.h"

#include <cctype>
#include <string>

namespace brindle::exporter {
namespace {

// What Windows compares with its device names: the name without trailing
// colons ("NUL:" is the device, as in DOS), up to the first dot, without a
// colon just before that dot ("NUL:.txt") nor trailing spaces, in capitals.
std::string DeviceStem(std::string_view file_name) {
    while (file_name.ends_with(':'))
        file_name.remove_suffix(1);
    std::string stem(file_name.substr(0, file_name.find('.')));
    if (stem.size() < file_name.size() && stem.ends_with(':'))
        stem.pop_back();
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stem;
}

}  // namespace

bool IsWindowsConsoleName(std::string_view file_name) {
    return DeviceStem(file_name) == "CON";
}

bool IsWindowsDeviceName(std::string_view file_name) {
    const std::string stem = DeviceStem(file_name);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace brindle::exporter
