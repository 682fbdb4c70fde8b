// PNG encoding of Pixel images: 8-bit RGB, every row with the Up filter, the
// image data deflated by a compression library at a fast level (libdeflate
// on native builds, zlib on Windows). That makes a texture's file in a
// fraction of libpng's default time at about the same size.
#pragma once

#include <cstdint>
#include <vector>

#include "texture/texture.h"

namespace brindle::exporter {

// An 8-bit RGB PNG file of `width` x `height` Pixels, rows top to bottom
// without gaps. Throws std::bad_alloc if the compressor cannot be made and
// ExportError if it fails. Safe to call from several threads at once.
std::vector<uint8_t> EncodeRgbPng(const Pixel* pixels, uint32_t width, uint32_t height);

// The library that deflates the image data, with its version, for --version.
const char* PngDeflaterName();

// False in a build made without a deflate library, which writes raw output
// only; EncodeRgbPng then throws ExportError.
bool PngEncodingAvailable();

}  // namespace brindle::exporter
