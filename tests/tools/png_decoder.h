// An independent PNG decoder for the tests: libpng natively, the system's
// Windows Imaging Component on Windows (under Wine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture/texture.h"

namespace brindle::exporter::testing_support {

struct DecodedPng {
    uint32_t width = 0, height = 0;
    bool rgb8 = false;          // the file is 8-bit RGB without alpha
    std::vector<Pixel> pixels;  // 0x00RRGGBB, rows top to bottom
    std::string error;          // empty when it decoded
};

DecodedPng DecodePng(const std::vector<uint8_t>& file);

}  // namespace brindle::exporter::testing_support
