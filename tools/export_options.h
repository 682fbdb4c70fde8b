// The exporter's command line: what it asks for and how it is read.
//
// Types and functions in this file: ExportFormat, ExportOptions,
// ParsedArguments, ParseExportArguments, ExportUsage, TextureFileName.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindle::exporter {

inline constexpr unsigned kMaxJobs = 256;

enum class ExportFormat { kRaw, kPng };

// One export as the command line asks for it. `jobs` 0 means every core.
struct ExportOptions {
    uint64_t first = 0;
    uint64_t count = 1;
    ExportFormat format = ExportFormat::kRaw;
    std::string output = "-";  // raw: a file or "-" for stdout; png: a directory
    unsigned jobs = 0;
    std::optional<uint64_t> mosaic_passes;  // set: write the window's picture instead
};

struct ParsedArguments {
    enum class Kind { kExport, kHelp, kError } kind = Kind::kExport;
    ExportOptions options;
    std::string error;  // one line, for kError
};

// Reads the arguments that follow the program name. Every combination that
// cannot be exported is refused here, before any work starts.
ParsedArguments ParseExportArguments(std::span<const std::string_view> args);

// The text that --help prints.
std::string_view ExportUsage();

// "brindle-NNNNNN.png": the index zero-padded to six digits, longer if needed.
std::string TextureFileName(uint64_t index);

}  // namespace brindle::exporter
