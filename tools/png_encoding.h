// PNG encoding of Pixel images, through libpng. Builds without libpng (the
// Windows build) have no PNG support; kHavePng says which this is.
//
// Functions in this file: EncodeRgbPng.
#pragma once

#include <cstdint>
#include <vector>

#include "texture/texture.h"

namespace brindle::exporter {

#ifdef BRINDLE_EXPORT_HAVE_PNG
inline constexpr bool kHavePng = true;
#else
inline constexpr bool kHavePng = false;
#endif

// An 8-bit RGB PNG file of `width` x `height` Pixels, rows top to bottom
// without gaps. Throws ExportError if libpng fails or is not built in.
std::vector<uint8_t> EncodeRgbPng(const Pixel* pixels, uint32_t width, uint32_t height);

}  // namespace brindle::exporter
