#include "tools/png_encoding.h"

#include <array>

#include "tools/deflate.h"
#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

// The Up filter suits the textures' smooth columns best of the five (and
// costs least after None).
constexpr uint8_t kUpFilter = 2;
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void AppendBigEndian(uint32_t value, std::vector<uint8_t>& out) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Opens a chunk: its length and type. CloseChunk adds the CRC of type and data.
size_t OpenChunk(const char (&type)[5], uint32_t length, std::vector<uint8_t>& out) {
    AppendBigEndian(length, out);
    const size_t type_start = out.size();
    out.insert(out.end(), type, type + 4);
    return type_start;
}

void CloseChunk(size_t type_start, std::vector<uint8_t>& out) {
    AppendBigEndian(Crc32(out.data() + type_start, out.size() - type_start), out);
}

// The scanlines as the image data holds them before compression: per row
// the filter byte, then red, green, blue per texel minus the row above's.
void FilterRows(const Pixel* pixels, uint32_t width, uint32_t height,
                std::vector<uint8_t>& filtered) {
    const size_t row_bytes = size_t{width} * 3;
    // Per call, not thread_local: MinGW may free a thread's emulated TLS
    // before running its destructors.
    std::vector<uint8_t> rows[2];
    rows[0].assign(row_bytes, 0);  // the row above the first counts as zeros
    rows[1].resize(row_bytes);
    filtered.resize((row_bytes + 1) * height);
    uint8_t* out = filtered.data();
    for (uint32_t y = 0; y < height; ++y) {
        const std::vector<uint8_t>& above = rows[y % 2];
        std::vector<uint8_t>& rgb = rows[(y + 1) % 2];
        const Pixel* row = pixels + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            rgb[3 * x] = static_cast<uint8_t>(row[x] >> 16);
            rgb[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
            rgb[3 * x + 2] = static_cast<uint8_t>(row[x]);
        }
        *out++ = kUpFilter;
        for (size_t i = 0; i < row_bytes; ++i)
            *out++ = static_cast<uint8_t>(rgb[i] - above[i]);
    }
}

}  // namespace

std::vector<uint8_t> EncodeRgbPng(const Pixel* pixels, uint32_t width, uint32_t height) {
    if (!DeflateAvailable()) {
        throw ExportError(
            "this build writes raw output only: it was made without a deflate library");
    }
    std::vector<uint8_t> filtered;
    FilterRows(pixels, width, height, filtered);

    std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
    // IHDR: size, 8 bits per sample, colour type 2 (RGB), deflate, adaptive
    // filtering, no interlace.
    size_t chunk = OpenChunk("IHDR", 13, file);
    AppendBigEndian(width, file);
    AppendBigEndian(height, file);
    file.insert(file.end(), {8, 2, 0, 0, 0});
    CloseChunk(chunk, file);

    const size_t length_at = file.size();
    chunk = OpenChunk("IDAT", 0, file);
    AppendZlibStream(filtered, file);
    const size_t length = file.size() - chunk - 4;
    if (length > 0x7FFFFFFF)  // the format's limit for one chunk
        throw ExportError("cannot encode PNG: the image is too large");
    for (int i = 0; i < 4; ++i)
        file[length_at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    CloseChunk(chunk, file);

    CloseChunk(OpenChunk("IEND", 0, file), file);
    return file;
}

const char* PngDeflaterName() {
    return DeflaterName();
}

bool PngEncodingAvailable() {
    return DeflateAvailable();
}

}  // namespace brindle::exporter
