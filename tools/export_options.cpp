#include "tools/export_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "tools/quoted.h"

namespace brindle::exporter {
namespace {

// One row per option: its names, the name of its value in --help (none for
// --help and --version, which take no value), what it does and its help.
// Values are applied as they are read; what the options mean together is
// checked once the whole line is read (CheckCombination).
struct OptionRow {
    std::string_view long_name;
    char short_name;         // 0: none
    std::string_view value;  // empty: takes no value
    std::string (*apply)(std::string_view value, ExportOptions& options);
    ParsedArguments::Kind action;  // what an option without a value asks for
    std::string_view help;
};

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

std::string ApplyFirst(std::string_view value, ExportOptions& options) {
    std::string error;
    if (const std::optional<uint64_t> number = ParseDecimal(value, error, "--first"))
        options.first = *number;
    return error;
}

std::string ApplySeed(std::string_view value, ExportOptions& options) {
    std::string error;
    const std::optional<uint64_t> number = ParseDecimal(value, error, "--seed");
    if (!number && !AllDigits(value))
        return error;
    if (!number || *number > std::numeric_limits<uint32_t>::max()) {
        return "--seed: " + Quoted(value) + " is out of range (at most " +
               std::to_string(std::numeric_limits<uint32_t>::max()) + ")";
    }
    options.seed = static_cast<uint32_t>(*number);
    return {};
}

std::string ApplyCount(std::string_view value, ExportOptions& options) {
    std::string error;
    if (const std::optional<uint64_t> number = ParseDecimal(value, error, "--count"))
        options.count = *number;
    return error;
}

// "raw, png": the formats as an error message lists them.
std::string FormatNames(std::string_view separator) {
    std::string names;
    for (const OutputFormat& format : OutputFormats()) {
        if (!names.empty())
            names += separator;
        names += format.name;
    }
    return names;
}

std::string ApplyFormat(std::string_view value, ExportOptions& options) {
    const OutputFormat* format = FindOutputFormat(value);
    if (format == nullptr)
        return "--format: " + Quoted(value) + " is not one of " + FormatNames(", ");
    options.format = format;
    return {};
}

std::string ApplyOutput(std::string_view value, ExportOptions& options) {
    if (value.empty())
        return "--output: the path is empty";
    options.output = std::string(value);
    return {};
}

std::string ApplyName(std::string_view value, ExportOptions& options) {
    std::string error;
    if (std::optional<NamePattern> pattern = ParseNamePattern(value, error))
        options.name = *pattern;
    return error;
}

std::string ApplyJobs(std::string_view value, ExportOptions& options) {
    std::string error;
    std::optional<uint64_t> number = ParseDecimal(value, error, "--jobs");
    if (!number && AllDigits(value))
        number = kMaxJobs + 1;  // beyond 64 bits is beyond 256 too
    if (!number)
        return error;
    if (*number < 1 || *number > kMaxJobs)
        return "--jobs: must be between 1 and " + std::to_string(kMaxJobs);
    options.jobs = static_cast<unsigned>(*number);
    return {};
}

std::string ApplyMosaic(std::string_view value, ExportOptions& options) {
    std::string error;
    if (const std::optional<uint64_t> number = ParseDecimal(value, error, "--mosaic"))
        options.mosaic_passes = *number;
    return error;
}

using Kind = ParsedArguments::Kind;

constexpr OptionRow kOptions[] = {
    {"--first", 0, "N", ApplyFirst, Kind::kExport, "index of the first texture (default 0)"},
    {"--count", 'n', "N", ApplyCount, Kind::kExport, "number of textures (default 1)"},
    {"--seed", 0, "N", ApplySeed, Kind::kExport,
     "seed of the random source, 0 to 4294967295 (default 0, the program's sequence); "
     "texture 0 is then the first after seeding with N"},
    {"--format", 'f', "FORMAT", ApplyFormat, Kind::kExport, ""},  // help from the formats
    {"--output", 'o', "PATH", ApplyOutput, Kind::kExport, ""},    // help from the formats
    {"--name", 0, "PATTERN", ApplyName, Kind::kExport,
     "png file names, with one %d or %0Nd for the index (default brindle-%06d.png; indices "
     "past 999999 need a wider field to sort)"},
    {"--jobs", 'j', "N", ApplyJobs, Kind::kExport,
     "threads that synthesise and encode, 1 to 256 (default: every core)"},
    {"--mosaic", 0, "PASSES", ApplyMosaic, Kind::kExport,
     "write the 640x640 picture that the Brindle window shows after PASSES passes, as a "
     "PNG file whose name ends in .png, or to standard output (-); tiles not drawn yet are "
     "white"},
    {"--version", 'V', "", nullptr, Kind::kVersion, "print the version and build"},
    {"--help", 'h', "", nullptr, Kind::kHelp, "print this text"},
};

constexpr std::string_view kUsageTail =
    "\n"
    "Values follow their option (-n 5, -n5, --count 5, --count=5).\n"
    "\n"
    "Files appear whole: a file is replaced only once its new contents are\n"
    "complete, and keeps its mode; a symlink's target is the file replaced.\n"
    "Devices, FIFOs and /dev/stdout are written in place. A read-only file or a\n"
    "terminal is refused.\n"
    "\n"
    "Exit status: 0 on success, 2 on any error. An export ended by SIGINT (Ctrl+C),\n"
    "SIGTERM or SIGHUP removes its unfinished file and ends by that signal, so\n"
    "that a shell reports 128 plus its number (130 for Ctrl+C).\n";

constexpr size_t kHelpColumn = 23;
constexpr size_t kLineWidth = 79;

// Appends `text` wrapped at word boundaries into lines of at most
// kLineWidth, starting after `lead`; later lines start at kHelpColumn.
void AppendWrapped(std::string lead, std::string_view text, std::string& out) {
    if (lead.size() + 1 > kHelpColumn) {
        out += lead + "\n";
        lead.clear();
    }
    lead.resize(kHelpColumn, ' ');
    std::string line = lead;
    bool line_has_words = false;
    for (size_t at = 0; at < text.size();) {
        const size_t space = text.find(' ', at);
        const std::string_view word = text.substr(at, space == text.npos ? text.npos : space - at);
        at = space == text.npos ? text.size() : space + 1;
        if (line_has_words && line.size() + 1 + word.size() > kLineWidth) {
            out += line + "\n";
            line.assign(kHelpColumn, ' ');
            line_has_words = false;
        }
        if (line_has_words)
            line += ' ';
        line += word;
        line_has_words = true;
    }
    out += line + "\n";
}

// The --format text: each format's description, the default first.
std::string FormatHelp() {
    std::string help;
    for (const OutputFormat& format : OutputFormats()) {
        if (!help.empty())
            help += "; ";
        help += std::string(format.name) + ": " + std::string(format.description);
        if (&format == &DefaultOutputFormat())
            help += " (default)";
    }
    return help;
}

// "raw, ppm": the formats of one kind (one file per texture or not).
std::string FormatNamesOfKind(bool one_file_per_texture) {
    std::string names;
    for (const OutputFormat& format : OutputFormats()) {
        if (format.one_file_per_texture != one_file_per_texture)
            continue;
        if (!names.empty())
            names += ", ";
        names += format.name;
    }
    return names;
}

// The --output text: where each kind of format goes.
std::string OutputHelp() {
    return FormatNamesOfKind(false) + ": a file, or - for standard output (default -); " +
           FormatNamesOfKind(true) +
           ": a directory, created if missing, or - for one texture on standard output "
           "(required)";
}

std::string MakeUsage() {
    const std::string formats = FormatNames("|");
    std::string usage =
        "Usage: brindle-export [OPTION]...\n"
        "  or:  brindle-export --mosaic PASSES -o FILE.png|- [-j N]\n"
        "  or:  brindle-export -V | -h\n"
        "\n"
        "Saves textures of the Brindle sequence (texture 0 is the first after seeding\n"
        "with 0) as raw bytes, one PNG file each, or a stream of PPM images.\n\n";
    for (const OptionRow& option : kOptions) {
        std::string lead = "  ";
        if (option.short_name != 0)
            lead += std::string{'-', option.short_name} + ", ";
        lead += option.long_name;
        const bool is_format = option.apply == ApplyFormat;
        if (!option.value.empty())
            lead += " " + (is_format ? formats : std::string(option.value));
        std::string help(option.help);
        if (is_format)
            help = FormatHelp();
        if (option.apply == ApplyOutput)
            help = OutputHelp();
        AppendWrapped(lead, help, usage);
    }
    return usage + std::string(kUsageTail);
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

// The options a command line gave, by long name.
class GivenOptions {
public:
    bool Contains(std::string_view long_name) const {
        return std::find(given_.begin(), given_.end(), long_name) != given_.end();
    }
    void Add(std::string_view long_name) { given_.push_back(long_name); }

private:
    std::vector<std::string_view> given_;
};

// Refuses combinations that parse but cannot be exported.
std::string CheckCombination(const ExportOptions& options, const GivenOptions& given) {
    const bool seen_output = given.Contains("--output");
    if (options.mosaic_passes) {
        for (const std::string_view other :
             {"--first", "--count", "--seed", "--format", "--name"}) {
            if (given.Contains(other)) {
                return "--mosaic cannot be combined with --first, --count, --seed, --format or "
                       "--name";
            }
        }
        if (!seen_output)
            return "--mosaic needs --output FILE.png (or - for standard output)";
        if (options.output != "-" && !EndsWithPng(FileNamePart(options.output))) {
            return "--mosaic writes a PNG file: " + Quoted(options.output) +
                   " does not end in .png";
        }
        return {};
    }
    const OutputFormat& format = *options.format;
    const std::string format_option = "--format " + std::string(format.name);
    if (format.one_file_per_texture) {
        if (!seen_output)
            return format_option + " needs --output DIRECTORY (or - for one texture)";
        if (options.output == "-" && options.count > 1) {
            return format_option +
                   " writes at most one texture to standard output; use --output DIRECTORY";
        }
    } else if (given.Contains("--name")) {
        return "--name names PNG files: it needs --format png";
    }
    if (options.count > 0 &&
        options.first > std::numeric_limits<uint64_t>::max() - (options.count - 1)) {
        return "--first " + std::to_string(options.first) + " with --count " +
               std::to_string(options.count) + " runs past the last texture index";
    }
    return {};
}

// The row an argument names: "--name" (its text before any "="), or "-x"
// by its second character.
const OptionRow* FindOption(std::string_view argument) {
    for (const OptionRow& option : kOptions) {
        if (argument.starts_with("--") ? argument == option.long_name
                                       : option.short_name != 0 && argument[1] == option.short_name)
            return &option;
    }
    return nullptr;
}

}  // namespace

ParsedArguments ParseExportArguments(std::span<const std::string_view> args) {
    ParsedArguments result;
    GivenOptions given;
    // --help or --version, the first given: it answers once the whole line
    // has been read without an error.
    std::optional<Kind> action;
    auto fail = [&result](std::string message) {
        result.kind = Kind::kError;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        // "--name value", "--name=value", "-n value" and "-nvalue" are accepted.
        std::optional<std::string_view> value;
        if (name.starts_with("--")) {
            if (const size_t equals = name.find('='); equals != name.npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        } else if (name.size() >= 2 && name[0] == '-') {
            if (name.size() > 2)
                value = name.substr(2);
        } else {
            return fail("unexpected argument " + Quoted(name));
        }
        const OptionRow* option = FindOption(name);
        if (option == nullptr)
            return fail("unknown option " + Quoted(name));
        name = option->long_name;
        if (option->value.empty()) {
            if (value)
                return fail("option " + Quoted(name) + " takes no value");
            action = action.value_or(option->action);
            continue;
        }
        if (given.Contains(name))
            return fail("option " + Quoted(name) + " given twice");
        given.Add(name);
        if (!value) {
            if (i + 1 == args.size())
                return fail("option " + Quoted(name) + " needs a value");
            value = args[++i];
        }
        if (std::string error = option->apply(*value, result.options); !error.empty())
            return fail(error);
    }
    if (action) {
        result.kind = *action;
        return result;
    }
    if (std::string error = CheckCombination(result.options, given); !error.empty())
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
    static const std::string usage = MakeUsage();
    return usage;
}

std::string TextureFileName(uint64_t index) {
    return NamePattern{}.FileName(index);
}

}  // namespace brindle::exporter
