#include <zlib.h>

#include <new>
#include <string>

#include "tools/deflate.h"
#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

// The fastest level whose files stay within 1.10 times libpng's default
// size: level 1 makes them 1.19 times, level 4 1.03 times, faster than
// level 3 and in under a third of level 6's time.
constexpr int kDeflateLevel = 4;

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

}  // namespace

bool DeflateAvailable() {
    return true;
}

const char* DeflaterName() {
    return "zlib " ZLIB_VERSION;
}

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

}  // namespace brindle::exporter
