// The library that deflates PNG image data. CMake builds one of
// deflate_libdeflate.cpp (native builds), deflate_zlib.cpp (the Windows
// build, with Debian's static zlib for MinGW-w64) or deflate_none.cpp (a
// build without either: raw output only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brindle::exporter {

// Whether this build has a deflate library; without one the functions
// below throw ExportError.
bool DeflateAvailable();

// The library with its version, for --version ("libdeflate 1.14").
const char* DeflaterName();

// Appends the zlib stream of `data`, compressed at the library's chosen
// level, to `out`. Throws std::bad_alloc if the compressor cannot be made
// and ExportError if it fails. Safe to call from several threads at once.
void AppendZlibStream(const std::vector<uint8_t>& data, std::vector<uint8_t>& out);

// The CRC-32 of `size` bytes, as PNG chunks carry it.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace brindle::exporter
