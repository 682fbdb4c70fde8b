#include "tools/export_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "tools/quoted.h"

namespace brindle::exporter {
namespace {

constexpr std::string_view kUsage =
    "Usage: brindle-export [-n N] [--first N] [-f raw|png] [-o PATH]\n"
    "                      [--name PATTERN] [-j N]\n"
    "       brindle-export --mosaic PASSES -o FILE.png [-j N]\n"
    "       brindle-export -V | -h\n"
    "\n"
    "Saves textures of the Brindle sequence (texture 0 is the first after seeding\n"
    "with 0).\n"
    "\n"
    "  --first N            index of the first texture (default 0)\n"
    "  -n, --count N        number of textures (default 1)\n"
    "  -f, --format raw|png raw: each texture's 65536 bytes back to back, per pixel\n"
    "                       blue, green, red, 0 (default); png: one 128x128 RGB file\n"
    "                       per texture\n"
    "  -o, --output PATH    raw: a file, or - for standard output (default -);\n"
    "                       png: a directory, created if missing, or - for one\n"
    "                       texture on standard output (required)\n"
    "  --name PATTERN       png file names, with one %d or %0Nd for the index\n"
    "                       (default brindle-%06d.png; indices past 999999 need a\n"
    "                       wider field to sort)\n"
    "  -j, --jobs N         threads that synthesise and encode, 1 to 256 (default:\n"
    "                       every core)\n"
    "  --mosaic PASSES      write the 640x640 picture that the Brindle window shows\n"
    "                       after PASSES passes, as a file whose name ends in .png;\n"
    "                       tiles not drawn yet are white\n"
    "  -V, --version        print the version and build\n"
    "  -h, --help           print this text\n"
    "\n"
    "Values follow their option (-n 5, -n5, --count 5, --count=5).\n"
    "\n"
    "Files appear whole: a file is replaced only once its new contents are\n"
    "complete, and keeps its mode; a symlink's target is the file replaced.\n"
    "Devices, FIFOs and /dev/stdout are written in place. A read-only file or a\n"
    "terminal is refused.\n"
    "\n"
    "Exit status: 0 on success, 2 on any error.\n";

// The options that take a value, by long name, with their short forms.
struct ValueOption {
    std::string_view long_name;
    char short_name;  // 0: none
};
constexpr ValueOption kValueOptions[] = {
    {"--first", 0},  {"--count", 'n'}, {"--format", 'f'}, {"--output", 'o'},
    {"--jobs", 'j'}, {"--name", 0},    {"--mosaic", 0},
};
constexpr size_t kValueOptionCount = std::size(kValueOptions);

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == text.npos;
}

std::optional<uint64_t> ParseDecimal(std::string_view text, std::string& error,
                                     std::string_view option) {
    if (!AllDigits(text)) {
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

bool EndsWithPng(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// The last component of a path as the user typed it.
std::string_view FileNamePart(std::string_view path) {
#ifdef _WIN32
    const size_t slash = path.find_last_of("/\\:");
#else
    const size_t slash = path.rfind('/');
#endif
    return slash == path.npos ? path : path.substr(slash + 1);
}

// Refuses combinations that parse but cannot be exported.
std::string CheckCombination(const ExportOptions& options, const bool (&seen)[kValueOptionCount]) {
    const bool seen_first = seen[0], seen_count = seen[1], seen_format = seen[2];
    const bool seen_output = seen[3], seen_jobs = seen[4], seen_name = seen[5];
    if (seen_output && options.output.empty())
        return "--output: the path is empty";
    if (seen_jobs && (options.jobs < 1 || options.jobs > kMaxJobs)) {
        return "--jobs: must be between 1 and " + std::to_string(kMaxJobs);
    }
    if (options.mosaic_passes) {
        if (seen_first || seen_count || seen_format || seen_name) {
            return "--mosaic cannot be combined with --first, --count, --format or --name";
        }
        if (!seen_output || options.output == "-")
            return "--mosaic needs --output FILE.png";
        if (!EndsWithPng(FileNamePart(options.output))) {
            return "--mosaic writes a PNG file: " + Quoted(options.output) +
                   " does not end in .png";
        }
        return {};
    }
    if (options.format == ExportFormat::kPng) {
        if (!seen_output)
            return "--format png needs --output DIRECTORY (or - for one texture)";
        if (options.output == "-" && options.count > 1) {
            return "--format png writes at most one texture to standard output; use --output "
                   "DIRECTORY";
        }
    } else if (seen_name) {
        return "--name names PNG files: it needs --format png";
    }
    if (options.count > 0 &&
        options.first > std::numeric_limits<uint64_t>::max() - (options.count - 1)) {
        return "--first " + std::to_string(options.first) + " with --count " +
               std::to_string(options.count) + " runs past the last texture index";
    }
    return {};
}

// Sets the option `index` of kValueOptions from its value text.
std::string ApplyValue(size_t index, std::string_view value, ExportOptions& options) {
    const std::string_view name = kValueOptions[index].long_name;
    if (name == "--format") {
        if (value == "raw") {
            options.format = ExportFormat::kRaw;
        } else if (value == "png") {
            options.format = ExportFormat::kPng;
        } else {
            return "--format: " + Quoted(value) + " is not one of raw, png";
        }
        return {};
    }
    if (name == "--output") {
        options.output = std::string(value);
        return {};
    }
    std::string error;
    if (name == "--name") {
        if (std::optional<NamePattern> pattern = ParseNamePattern(value, error))
            options.name = *pattern;
        return error;
    }
    std::optional<uint64_t> number = ParseDecimal(value, error, name);
    if (!number && name == "--jobs" && AllDigits(value))
        number = kMaxJobs + 1;  // beyond 64 bits is beyond 256 too: refused as such below
    if (!number)
        return error;
    if (name == "--first")
        options.first = *number;
    if (name == "--count")
        options.count = *number;
    if (name == "--mosaic")
        options.mosaic_passes = *number;
    if (name == "--jobs") {
        // Anything beyond the limit is refused later; clamp so it stays so.
        options.jobs = static_cast<unsigned>(std::min<uint64_t>(*number, kMaxJobs + 1));
    }
    return {};
}

}  // namespace

ParsedArguments ParseExportArguments(std::span<const std::string_view> args) {
    ParsedArguments result;
    bool seen[kValueOptionCount] = {};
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
        if (name == "--version" || name == "-V") {
            result.kind = ParsedArguments::Kind::kVersion;
            return result;
        }
        // "--name value", "--name=value", "-n value" and "-nvalue" are accepted.
        std::optional<std::string_view> value;
        size_t index = kValueOptionCount;
        if (name.starts_with("--")) {
            if (const size_t equals = name.find('='); equals != name.npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            for (index = 0; index < kValueOptionCount; ++index) {
                if (kValueOptions[index].long_name == name)
                    break;
            }
        } else if (name.size() >= 2 && name[0] == '-') {
            for (index = 0; index < kValueOptionCount; ++index) {
                if (kValueOptions[index].short_name == name[1])
                    break;
            }
            if (index < kValueOptionCount && name.size() > 2)
                value = name.substr(2);
            if (index < kValueOptionCount)
                name = kValueOptions[index].long_name;
        } else {
            return fail("unexpected argument " + Quoted(name));
        }
        if (index == kValueOptionCount)
            return fail("unknown option " + Quoted(name));
        if (seen[index])
            return fail("option " + Quoted(name) + " given twice");
        seen[index] = true;
        if (!value) {
            if (i + 1 == args.size())
                return fail("option " + Quoted(name) + " needs a value");
            value = args[++i];
        }
        if (std::string error = ApplyValue(index, *value, result.options); !error.empty())
            return fail(error);
    }
    if (std::string error = CheckCombination(result.options, seen); !error.empty())
        return fail(error);
    return result;
}

std::optional<NamePattern> ParseNamePattern(std::string_view text, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "--name: " + Quoted(text) + " " + why;
        return std::nullopt;
    };
#ifdef _WIN32
    if (text.find_first_of("/\\") != text.npos)
#else
    if (text.find('/') != text.npos)
#endif
        return refuse("is a file name and cannot hold a directory");
#ifdef _WIN32
    // "c:%d.png" names a file on drive C, outside the output directory, and
    // "a:b" a stream of file a; the others are refused by the system anyway.
    if (text.find_first_of("<>:\"|?*") != text.npos)
        return refuse("holds a character not allowed in Windows file names (<>:\"|?*)");
#endif
    if (!EndsWithPng(text))
        return refuse("does not end in .png");
    NamePattern pattern;
    pattern.prefix.clear();
    pattern.suffix.clear();
    bool have_field = false;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string& part = have_field ? pattern.suffix : pattern.prefix;
        if (text[i] != '%') {
            part += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            part += '%';
            ++i;
            continue;
        }
        // %d or %0Nd.
        size_t end = i + 1;
        int width = 0;
        if (end < text.size() && text[end] == '0') {
            ++end;
            const size_t digits = end;
            while (end < text.size() && end - digits < 3 &&
                   std::isdigit(static_cast<unsigned char>(text[end])))
                width = width * 10 + (text[end++] - '0');
            if (end == digits || width < 1 || width > 20)
                return refuse("needs a field width from 1 to 20 after %0");
        }
        if (end >= text.size() || text[end] != 'd')
            return refuse("may hold only %d or %0Nd (and %% for a percent sign)");
        if (have_field)
            return refuse("has more than one field for the index");
        have_field = true;
        pattern.width = width;
        i = end;
    }
    if (!have_field)
        return refuse("has no %d or %0Nd for the index");
    return pattern;
}

std::string NamePattern::FileName(uint64_t index) const {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", width, static_cast<unsigned long long>(index));
    return prefix + digits + suffix;
}

std::string_view ExportUsage() {
    return kUsage;
}

std::string TextureFileName(uint64_t index) {
    return NamePattern{}.FileName(index);
}

}  // namespace brindle::exporter
