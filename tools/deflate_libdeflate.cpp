#include <libdeflate.h>

#include <memory>
#include <new>

#include "tools/deflate.h"
#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

// The fastest level whose files stay within 1.10 times libpng's default
// size: level 1 makes them 1.06 times.
constexpr int kDeflateLevel = 1;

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

}  // namespace

bool DeflateAvailable() {
    return true;
}

const char* DeflaterName() {
    return "libdeflate " LIBDEFLATE_VERSION_STRING;
}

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

}  // namespace brindle::exporter
