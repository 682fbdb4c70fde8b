// A build without a deflate library (the AArch64 cross build, for which
// Debian ships none): the exporter writes raw output only.
#include "tools/deflate.h"
#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

[[noreturn]] void RefuseDeflate() {
    throw ExportError("this build writes raw output only: it was made without a deflate library");
}

}  // namespace

bool DeflateAvailable() {
    return false;
}

const char* DeflaterName() {
    return "none";
}

void AppendZlibStream(const std::vector<uint8_t>&, std::vector<uint8_t>&) {
    RefuseDeflate();
}

uint32_t Crc32(const uint8_t*, size_t) {
    RefuseDeflate();
}

}  // namespace brindle::exporter
