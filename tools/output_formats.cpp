#include "tools/output_formats.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "tools/png_encoding.h"

namespace brindle::exporter {
namespace {

// Per Pixel blue, green, red, 0: the Pixel as a little-endian machine holds it.
void EncodeRaw(const Pixel* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    const size_t count = size_t{width} * height;
    out.resize(count * 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data(), pixels, count * 4);
        return;
    }
    uint8_t* bytes = out.data();
    for (size_t i = 0; i < count; ++i) {
        *bytes++ = static_cast<uint8_t>(pixels[i]);
        *bytes++ = static_cast<uint8_t>(pixels[i] >> 8);
        *bytes++ = static_cast<uint8_t>(pixels[i] >> 16);
        *bytes++ = static_cast<uint8_t>(pixels[i] >> 24);
    }
}

void EncodePng(const Pixel* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    out = EncodeRgbPng(pixels, width, height);
}

// A binary PPM image (P6, maxval 255): a text header, then red, green and
// blue per texel. Images of a stream follow one another directly, as
// netpbm's tools, ImageMagick and ffmpeg's image2pipe read them.
void EncodePpm(const Pixel* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
    char header[48];
    const int length = std::snprintf(header, sizeof header, "P6\n%u %u\n255\n", width, height);
    const size_t count = size_t{width} * height;
    out.resize(static_cast<size_t>(length) + count * 3);
    std::memcpy(out.data(), header, static_cast<size_t>(length));
    uint8_t* rgb = out.data() + length;
    for (size_t i = 0; i < count; ++i) {
        *rgb++ = static_cast<uint8_t>(pixels[i] >> 16);
        *rgb++ = static_cast<uint8_t>(pixels[i] >> 8);
        *rgb++ = static_cast<uint8_t>(pixels[i]);
    }
}

bool Always() {
    return true;
}

constexpr OutputFormat kFormats[] = {
    {"raw",
     "each texture's 65536 bytes back to back, per pixel blue, green, red, 0",
     EncodeRaw,
     false,
     Always,
     {}},
    {"png", "one 128x128 RGB file per texture", EncodePng, true, PngEncodingAvailable,
     "PNG output (--format png, --mosaic) is not in this build, which was made without a "
     "deflate library; use --format raw"},
    {"ppm",
     "a binary PPM image (P6, 128x128, maxval 255) per texture, back to back",
     EncodePpm,
     false,
     Always,
     {}},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
    return kFormats;
}

const OutputFormat* FindOutputFormat(std::string_view name) {
    for (const OutputFormat& format : kFormats) {
        if (format.name == name)
            return &format;
    }
    return nullptr;
}

const OutputFormat& DefaultOutputFormat() {
    return kFormats[0];
}

const OutputFormat& MosaicFormat() {
    return *FindOutputFormat("png");
}

}  // namespace brindle::exporter
