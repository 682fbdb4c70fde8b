#include "tools/png_encoding.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "tools/output_file.h"

#if defined(BRINDLE_EXPORT_LIBDEFLATE)
#include <libdeflate.h>
#elif defined(BRINDLE_EXPORT_ZLIB)
#include <zlib.h>
#elif !defined(BRINDLE_EXPORT_RAW_ONLY)
#error "brindle-export needs libdeflate or zlib"
#endif

namespace brindle::exporter {

#ifdef BRINDLE_EXPORT_RAW_ONLY

std::vector<uint8_t> EncodeRgbPng(const Pixel*, uint32_t, uint32_t) {
    throw ExportError("this build writes raw output only: it was made without a deflate library");
}

const char* PngDeflaterName() {
    return "none";
}

bool PngEncodingAvailable() {
    return false;
}

#else
namespace {

// The Up filter suits the textures' smooth columns best of the five (and
// costs least after None). The levels are each library's fastest whose files
// stay within 1.10 times libpng's default size: libdeflate's level 1 makes
// them 1.06 times, zlib's level 1 1.19 times but its level 4 1.03 times,
// faster than its level 3 and in under a third of its level 6's time.
#if defined(BRINDLE_EXPORT_LIBDEFLATE)
constexpr int kDeflateLevel = 1;
#else
constexpr int kDeflateLevel = 4;
#endif
constexpr uint8_t kUpFilter = 2;
constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

#if defined(BRINDLE_EXPORT_LIBDEFLATE)

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// One compressor per thread, made on first use and kept: making one costs
// more than deflating a texture.
libdeflate_compressor& ThreadCompressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(kDeflateLevel));
        if (!compressor)
            throw std::bad_alloc();
    }
    return *compressor;
}

// Appends the zlib stream of `data` to `out`.
void AppendZlibStream(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    libdeflate_compressor& compressor = ThreadCompressor();
    const size_t start = out.size();
    out.resize(start + libdeflate_zlib_compress_bound(&compressor, data.size()));
    const size_t size = libdeflate_zlib_compress(&compressor, data.data(), data.size(),
                                                 out.data() + start, out.size() - start);
    if (size == 0)  // cannot happen with the bound's room; checked all the same
        throw ExportError("cannot encode PNG: the compressor found no room");
    out.resize(start + size);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    return libdeflate_crc32(0, data, size);
}

#else  // zlib

// A deflate stream per image. Only the Windows build compresses with zlib,
// and there a thread_local with a destructor is unsafe: MinGW may free a
// thread's emulated TLS before running its destructors, so a kept stream's
// deflateEnd at thread exit would read freed memory.
class DeflateStream {
public:
    DeflateStream() {
        if (deflateInit(&stream_, kDeflateLevel) != Z_OK)
            throw std::bad_alloc();
    }
    ~DeflateStream() { deflateEnd(&stream_); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream& get() { return stream_; }

private:
    z_stream stream_{};
};

void AppendZlibStream(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    DeflateStream deflater;
    z_stream& stream = deflater.get();
    const size_t start = out.size();
    const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
    out.resize(start + bound);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(bound);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw ExportError(std::string("cannot encode PNG: ") +
                          (stream.msg != nullptr ? stream.msg : "deflate failed"));
    out.resize(start + stream.total_out);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

#endif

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
    // Per call, not thread_local: see DeflateStream.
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
#if defined(BRINDLE_EXPORT_LIBDEFLATE)
    return "libdeflate " LIBDEFLATE_VERSION_STRING;
#else
    return "zlib " ZLIB_VERSION;
#endif
}

bool PngEncodingAvailable() {
    return true;
}

#endif  // BRINDLE_EXPORT_RAW_ONLY

}  // namespace brindle::exporter
