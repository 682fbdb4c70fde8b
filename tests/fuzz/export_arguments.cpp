// The exporter's command line: the input is its arguments, each ended by a
// NUL byte. Whatever they are, the parser answers with an export it can
// carry out, --help, --version, or one line of error, and never anything
// the exporter could not do (a count past the last index, a job count out
// of range, a mosaic without a PNG target).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "tools/export_options.h"

namespace {

using brindle::exporter::ParsedArguments;

void Check(bool holds) {
    if (!holds)
        std::abort();
}

bool EndsWithPng(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string_view tail = name.substr(name.size() - 4);
    return (tail[0] == '.') && (tail[1] == 'p' || tail[1] == 'P') &&
           (tail[2] == 'n' || tail[2] == 'N') && (tail[3] == 'g' || tail[3] == 'G');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> args;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0, end; start < size; start = end + 1) {
        end = start;
        while (end < size && text[end] != '\0')
            ++end;
        args.emplace_back(text + start, end - start);
        if (args.size() > 64)
            break;
    }
    const ParsedArguments parsed = brindle::exporter::ParseExportArguments(args);
    switch (parsed.kind) {
        case ParsedArguments::Kind::kError:
            Check(!parsed.error.empty());
            Check(parsed.error.find('\n') == std::string::npos);
            break;
        case ParsedArguments::Kind::kExport: {
            const auto& options = parsed.options;
            Check(parsed.error.empty());
            Check(options.format != nullptr);
            Check(options.jobs <= brindle::exporter::kMaxJobs);
            Check(!options.output.empty());
            if (options.mosaic_passes) {
                Check(options.output == "-" || EndsWithPng(options.output));
                break;
            }
            if (options.count > 0)
                Check(options.first <= std::numeric_limits<uint64_t>::max() - (options.count - 1));
            if (options.format->one_file_per_texture && options.output == "-")
                Check(options.count <= 1);
            break;
        }
        case ParsedArguments::Kind::kHelp:
        case ParsedArguments::Kind::kVersion:
            break;
    }
    return 0;
}
