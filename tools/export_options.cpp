#include "tools/export_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "tools/quoted.h"

namespace brindle::exporter {
namespace {

constexpr std::string_view kUsage =
    "Usage: brindle-export [--first N] [--count N] [--format raw|png] [--output PATH]\n"
    "                      [--jobs N]\n"
    "       brindle-export --mosaic PASSES --output FILE.png [--jobs N]\n"
    "\n"
    "Saves textures of the Brindle sequence (texture 0 is the first after seeding with 0).\n"
    "\n"
    "  --first N         index of the first texture (default 0)\n"
    "  --count N         number of textures (default 1)\n"
    "  --format raw|png  raw: each texture's 65536 bytes back to back, per pixel blue,\n"
    "                    green, red, 0 (default); png: one 128x128 RGB file per texture\n"
    "  --output PATH     raw: a file, or - for standard output (default -);\n"
    "                    png: a directory, created if missing (required)\n"
    "  --jobs N          threads that synthesise textures (default: every core)\n"
    "  --mosaic PASSES   write the 640x640 picture that the Brindle window shows after\n"
    "                    PASSES passes; tiles not drawn yet are white\n"
    "  --help            print this text\n"
    "\n"
    "Exit status: 0 on success, 2 on any error.\n";

// Which options were seen, so that a repeated or conflicting one is refused.
struct SeenOptions {
    bool first = false, count = false, format = false, output = false, jobs = false, mosaic = false;
};

std::optional<uint64_t> ParseDecimal(std::string_view text, std::string& error,
                                     std::string_view option) {
    const bool all_digits = !text.empty() && text.find_first_not_of("0123456789") == text.npos;
    if (!all_digits) {
        error =
            std::string(option) + ": " + Quoted(text) + " is not a non-negative decimal integer";
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        error = std::string(option) + ": " + Quoted(text) + " is out of range (at most " +
                std::to_string(std::numeric_limits<uint64_t>::max()) + ")";
        return std::nullopt;
    }
    return value;
}

// Refuses combinations that parse but cannot be exported.
std::string CheckCombination(const ExportOptions& options, const SeenOptions& seen) {
    if (seen.output && options.output.empty())
        return "--output: the path is empty";
    if (seen.jobs && (options.jobs < 1 || options.jobs > kMaxJobs)) {
        return "--jobs: must be between 1 and " + std::to_string(kMaxJobs);
    }
    if (options.mosaic_passes) {
        if (seen.first || seen.count || seen.format) {
            return "--mosaic cannot be combined with --first, --count or --format";
        }
        if (!seen.output || options.output == "-")
            return "--mosaic needs --output FILE.png";
        return {};
    }
    if (options.format == ExportFormat::kPng && (!seen.output || options.output == "-")) {
        return "--format png needs --output DIRECTORY";
    }
    if (options.count > 0 &&
        options.first > std::numeric_limits<uint64_t>::max() - (options.count - 1)) {
        return "--first " + std::to_string(options.first) + " with --count " +
               std::to_string(options.count) + " runs past the last texture index";
    }
    return {};
}

}  // namespace

ParsedArguments ParseExportArguments(std::span<const std::string_view> args) {
    ParsedArguments result;
    ExportOptions& options = result.options;
    SeenOptions seen;
    auto fail = [&result](std::string message) {
        result.kind = ParsedArguments::Kind::kError;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        if (name == "--help" || name == "-h") {
            result.kind = ParsedArguments::Kind::kHelp;
            return result;
        }
        if (!name.starts_with("--"))
            return fail("unexpected argument " + Quoted(name));

        // Both "--name value" and "--name=value" are accepted.
        std::optional<std::string_view> value;
        if (const size_t equals = name.find('='); equals != name.npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        bool* seen_flag = name == "--first"    ? &seen.first
                          : name == "--count"  ? &seen.count
                          : name == "--format" ? &seen.format
                          : name == "--output" ? &seen.output
                          : name == "--jobs"   ? &seen.jobs
                          : name == "--mosaic" ? &seen.mosaic
                                               : nullptr;
        if (seen_flag == nullptr)
            return fail("unknown option " + Quoted(name));
        if (*seen_flag)
            return fail("option " + Quoted(name) + " given twice");
        *seen_flag = true;
        if (!value) {
            if (i + 1 == args.size())
                return fail("option " + Quoted(name) + " needs a value");
            value = args[++i];
        }

        std::string error;
        if (name == "--format") {
            if (*value == "raw") {
                options.format = ExportFormat::kRaw;
            } else if (*value == "png") {
                options.format = ExportFormat::kPng;
            } else {
                return fail("--format: " + Quoted(*value) + " is not one of raw, png");
            }
        } else if (name == "--output") {
            options.output = std::string(*value);
        } else {
            const std::optional<uint64_t> number = ParseDecimal(*value, error, name);
            if (!number)
                return fail(error);
            if (name == "--first")
                options.first = *number;
            if (name == "--count")
                options.count = *number;
            if (name == "--mosaic")
                options.mosaic_passes = *number;
            if (name == "--jobs") {
                // Anything beyond the limit is refused below; clamp so it stays so.
                options.jobs = static_cast<unsigned>(std::min<uint64_t>(*number, kMaxJobs + 1));
            }
        }
    }
    if (std::string error = CheckCombination(options, seen); !error.empty())
        return fail(error);
    return result;
}

std::string_view ExportUsage() {
    return kUsage;
}

std::string TextureFileName(uint64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "brindle-%06llu.png", static_cast<unsigned long long>(index));
    return name;
}

}  // namespace brindle::exporter
