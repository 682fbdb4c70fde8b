// The exporter's command line: what it asks for and how it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/output_formats.h"

namespace brindle::exporter {

inline constexpr unsigned kMaxJobs = 256;

// A PNG file name with one field for the texture index: the text before
// and after it, and the field's zero-padded width (0: as many digits as
// the index has).
struct NamePattern {
    std::string prefix = "brindle-";
    std::string suffix = ".png";
    int width = 6;

    std::string FileName(uint64_t index) const;
};

// One export as the command line asks for it. `jobs` 0 means every core.
struct ExportOptions {
    uint64_t first = 0;
    uint64_t count = 1;
    uint32_t seed = 0;  // of the random source; 0 is the program's sequence
    const OutputFormat* format = &DefaultOutputFormat();
    std::string output = "-";  // a file, a directory (one file per texture) or "-" for stdout
    unsigned jobs = 0;
    std::optional<uint64_t> mosaic_passes;  // set: write the window's picture instead
    NamePattern name;                       // of the files of a format with one per texture
};

struct ParsedArguments {
    enum class Kind { kExport, kHelp, kVersion, kError } kind = Kind::kExport;
    ExportOptions options;
    std::string error;  // one line, for kError
};

// Reads the arguments that follow the program name. Every combination that
// cannot be exported is refused here, before any work starts.
ParsedArguments ParseExportArguments(std::span<const std::string_view> args);

// Reads a --name pattern: a file name ending in .png with exactly one %d or
// %0Nd (N from 1 to 20) for the index; %% stands for a percent sign.
// Returns nothing and sets `error` for anything else.
std::optional<NamePattern> ParseNamePattern(std::string_view text, std::string& error);

// The text that --help prints.
std::string_view ExportUsage();

// "brindle-NNNNNN.png": the default name, the index zero-padded to six
// digits, longer if needed.
std::string TextureFileName(uint64_t index);

}  // namespace brindle::exporter
