#include "tools/export_options.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brindle::exporter {
namespace {

ParsedArguments Parse(const std::vector<std::string_view>& args) {
    return ParseExportArguments(args);
}

// The options a command line should give (the PNG name pattern apart).
struct ExpectedOptions {
    uint64_t first, count;
    uint32_t seed;
    std::string_view format;
    std::string output;
    unsigned jobs;
    std::optional<uint64_t> mosaic_passes;
};

struct GoodCase {
    std::vector<std::string_view> args;
    ExpectedOptions expected;
};

class ExportOptionsGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ExportOptionsGood, ParsesToTheExpectedOptions) {
    const ParsedArguments parsed = Parse(GetParam().args);
    ASSERT_EQ(parsed.kind, ParsedArguments::Kind::kExport) << parsed.error;
    const ExportOptions& got = parsed.options;
    const ExpectedOptions& want = GetParam().expected;
    EXPECT_EQ(got.first, want.first);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.format->name, want.format);
    EXPECT_EQ(got.output, want.output);
    EXPECT_EQ(got.jobs, want.jobs);
    EXPECT_EQ(got.mosaic_passes, want.mosaic_passes);
}

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, ExportOptionsGood,
    testing::Values(
        // No arguments: texture 0, raw, to standard output, every core.
        GoodCase{{}, {0, 1, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--first", "1000000", "--count", "3"},
                 {1000000, 3, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--first=7", "--count=0", "--output=out.raw"},
                 {7, 0, 0, "raw", "out.raw", 0, std::nullopt}},
        // The first index is 64-bit, and the last index may be the largest one.
        GoodCase{{"--first", "18446744073709551615"}, {kMax, 1, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--first", "18446744073709551614", "--count", "2"},
                 {kMax - 1, 2, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--count", "0", "--first", "18446744073709551615"},
                 {kMax, 0, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--format", "png", "--output", "dir", "--jobs", "4"},
                 {0, 1, 0, "png", "dir", 4, std::nullopt}},
        GoodCase{{"--first", "007"}, {7, 1, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--format", "raw", "--output", "-"}, {0, 1, 0, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--jobs", "256"}, {0, 1, 0, "raw", "-", 256, std::nullopt}},
        GoodCase{{"--mosaic", "0", "--output", "m.png"}, {0, 1, 0, "raw", "m.png", 0, uint64_t{0}}},
        GoodCase{{"--output", "m.png", "--mosaic", "4294967321", "--jobs", "2"},
                 {0, 1, 0, "raw", "m.png", 2, uint64_t{4294967321}}},
        // Short options, with the value apart or joined, as getopt reads them.
        GoodCase{{"-n", "3", "-f", "png", "-o", "dir", "-j", "2"},
                 {0, 3, 0, "png", "dir", 2, std::nullopt}},
        GoodCase{{"-n3", "-oout.raw", "-j8"}, {0, 3, 0, "raw", "out.raw", 8, std::nullopt}},
        // One PNG (or none) may go to standard output.
        GoodCase{{"-f", "png", "-o", "-"}, {0, 1, 0, "png", "-", 0, std::nullopt}},
        GoodCase{{"-f", "png", "-o", "-", "-n", "0"}, {0, 0, 0, "png", "-", 0, std::nullopt}},
        // The seed takes the whole 32-bit range; PPM images stream like raw bytes.
        GoodCase{{"--seed", "4294967295", "-n", "3"},
                 {0, 3, 4294967295u, "raw", "-", 0, std::nullopt}},
        GoodCase{{"--seed=7", "-f", "ppm", "-n", "250"}, {0, 250, 7, "ppm", "-", 0, std::nullopt}},
        GoodCase{{"-f", "ppm", "-o", "t.ppm", "--first", "5"},
                 {5, 1, 0, "ppm", "t.ppm", 0, std::nullopt}},
        // The window's picture may go to standard output too.
        GoodCase{{"--mosaic", "25", "-o", "-"}, {0, 1, 0, "raw", "-", 0, uint64_t{25}}},
        GoodCase{{"--mosaic", "1", "-o", "dir/M.PNG"},
                 {0, 1, 0, "raw", "dir/M.PNG", 0, uint64_t{1}}}));

struct BadCase {
    std::vector<std::string_view> args;
    std::string expected_error;
};

class ExportOptionsBad : public testing::TestWithParam<BadCase> {};

TEST_P(ExportOptionsBad, IsRefusedWithOneLine) {
    const ParsedArguments parsed = Parse(GetParam().args);
    ASSERT_EQ(parsed.kind, ParsedArguments::Kind::kError);
    EXPECT_EQ(parsed.error, GetParam().expected_error);
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportOptionsBad,
    testing::Values(
        BadCase{{"--frist", "3"}, "unknown option '--frist'"},
        // Control characters cannot split the message over lines.
        BadCase{{"--count", "1\n2"}, "--count: '1?2' is not a non-negative decimal integer"},
        BadCase{{"--bad\x1b[2J"}, "unknown option '--bad?[2J'"},
        BadCase{{"-f"}, "option '--format' needs a value"}, BadCase{{"-x"}, "unknown option '-x'"},
        BadCase{{"-"}, "unexpected argument '-'"},
        BadCase{{"-n", "2", "--count", "3"}, "option '--count' given twice"},
        BadCase{{"out.raw"}, "unexpected argument 'out.raw'"},
        BadCase{{"--count"}, "option '--count' needs a value"},
        BadCase{{"--count", "2", "--count", "3"}, "option '--count' given twice"},
        BadCase{{"--count", "-1"}, "--count: '-1' is not a non-negative decimal integer"},
        BadCase{{"--count", "+1"}, "--count: '+1' is not a non-negative decimal integer"},
        BadCase{{"--count="}, "--count: '' is not a non-negative decimal integer"},
        BadCase{{"--first", "0x10"}, "--first: '0x10' is not a non-negative decimal integer"},
        BadCase{{"--first", " 1"}, "--first: ' 1' is not a non-negative decimal integer"},
        BadCase{{"--first", "1.5"}, "--first: '1.5' is not a non-negative decimal integer"},
        BadCase{{"--first", "--count", "2"},
                "--first: '--count' is not a non-negative decimal integer"},
        BadCase{{"--first", "18446744073709551616"},
                "--first: '18446744073709551616' is out of range (at most "
                "18446744073709551615)"},
        BadCase{{"--first", "18446744073709551615", "--count", "2"},
                "--first 18446744073709551615 with --count 2 runs past the last texture index"},
        BadCase{{"--format", "bmp"}, "--format: 'bmp' is not one of raw, png, ppm"},
        BadCase{{"--format", "PNG"}, "--format: 'PNG' is not one of raw, png, ppm"},
        BadCase{{"--seed", "4294967296"},
                "--seed: '4294967296' is out of range (at most 4294967295)"},
        BadCase{{"--seed", "99999999999999999999999"},
                "--seed: '99999999999999999999999' is out of range (at most 4294967295)"},
        BadCase{{"--seed", "-1"}, "--seed: '-1' is not a non-negative decimal integer"},
        BadCase{{"--seed", "1", "--seed", "1"}, "option '--seed' given twice"},
        BadCase{{"-f", "ppm", "--name", "t%d.png"},
                "--name names PNG files: it needs --format png"},
        // --help and --version take no value and no stray argument.
        BadCase{{"-h", "extra"}, "unexpected argument 'extra'"},
        BadCase{{"--help", "--bogus"}, "unknown option '--bogus'"},
        BadCase{{"-V", "x"}, "unexpected argument 'x'"},
        BadCase{{"--help=yes"}, "option '--help' takes no value"},
        BadCase{{"-hv"}, "option '--help' takes no value"},
        BadCase{{"--format", "png"},
                "--format png needs --output DIRECTORY (or - for one texture)"},
        BadCase{{"--format", "png", "--output", "-", "--count", "2"},
                "--format png writes at most one texture to standard output; use --output "
                "DIRECTORY"},
        BadCase{{"--name", "t%d.png"}, "--name names PNG files: it needs --format png"},
        BadCase{{"-f", "png", "-o", "d", "--name", "t.png"},
                "--name: 't.png' has no %d or %0Nd for the index"},
        BadCase{{"--mosaic", "5", "--output", "m.jpg"},
                "--mosaic writes a PNG file: 'm.jpg' does not end in .png"},
        BadCase{{"--mosaic", "5", "--output", "m.png/x"},
                "--mosaic writes a PNG file: 'm.png/x' does not end in .png"},
        BadCase{{"--output", ""}, "--output: the path is empty"},
        BadCase{{"--jobs", "0"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--jobs", "257"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--jobs", "4294967297"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--jobs", "18446744073709551616"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--mosaic", "5"}, "--mosaic needs --output FILE.png (or - for standard output)"},
        BadCase{{"--mosaic", "5", "--output", "m.png", "--count", "2"},
                "--mosaic cannot be combined with --first, --count, --seed, --format or --name"},
        BadCase{{"--mosaic", "5", "--output", "m.png", "--seed", "2"},
                "--mosaic cannot be combined with --first, --count, --seed, --format or --name"},
        BadCase{{"--mosaic", "5", "--output", "m.png", "--format", "png"},
                "--mosaic cannot be combined with --first, --count, --seed, --format or --name"}));

TEST(ExportOptionsHelp, HelpAndVersionWinOverCombinationsButNotOverErrors) {
    // A line that reads without an error but would not export (--format png
    // without --output, --mosaic with --count) still gets its help; the
    // first of --help and --version given answers.
    for (const std::vector<std::string_view>& args : {std::vector<std::string_view>{"--help"},
                                                      {"--count", "3", "-h"},
                                                      {"-f", "png", "-h"},
                                                      {"--mosaic", "2", "-n", "3", "--help"},
                                                      {"-h", "-V"}}) {
        EXPECT_EQ(Parse(args).kind, ParsedArguments::Kind::kHelp);
    }
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--version"}, {"-V"}, {"-n", "3", "-V"}, {"-V", "-h"}}) {
        EXPECT_EQ(Parse(args).kind, ParsedArguments::Kind::kVersion);
    }
    EXPECT_TRUE(ExportUsage().starts_with("Usage: brindle-export"));
}

TEST(TextureFileName, PadsToSixDigitsAndGrowsBeyond) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "brindle-000000.png"},
        {42, "brindle-000042.png"},
        {999999, "brindle-999999.png"},
        {1000000, "brindle-1000000.png"},
        {18446744073709551615u, "brindle-18446744073709551615.png"},
    };
    for (const auto& [index, name] : cases)
        EXPECT_EQ(TextureFileName(index), name) << index;
}

TEST(NamePattern, TakesOneIndexFieldAndGivesItsNames) {
    struct Case {
        std::string_view pattern;
        uint64_t index;
        std::string name;
    };
    const Case cases[] = {
        {"brindle-%06d.png", 42, "brindle-000042.png"},
        {"brindle-%06d.png", 1234567, "brindle-1234567.png"},
        {"%d.png", 0, "0.png"},
        {"%d.png", 18446744073709551615u, "18446744073709551615.png"},
        {"t%020d.PNG", 7, "t00000000000000000007.PNG"},
        {"100%%-%03d.png", 5, "100%-005.png"},
        {"%01d-x.png", 12, "12-x.png"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<NamePattern> pattern = ParseNamePattern(c.pattern, error);
        ASSERT_TRUE(pattern) << c.pattern << ": " << error;
        EXPECT_EQ(pattern->FileName(c.index), c.name);
    }
}

TEST(NamePattern, RefusesAnythingButOneField) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"t.png", "has no %d or %0Nd for the index"},
        {"%d-%d.png", "has more than one field for the index"},
        {"%s.png", "may hold only %d or %0Nd (and %% for a percent sign)"},
        {"%6d.png", "may hold only %d or %0Nd (and %% for a percent sign)"},
        {"%ld.png", "may hold only %d or %0Nd (and %% for a percent sign)"},
        {"%0d.png", "needs a field width from 1 to 20 after %0"},
        {"%021d.png", "needs a field width from 1 to 20 after %0"},
        {"%0999999999999d.png", "needs a field width from 1 to 20 after %0"},
        {"%d.jpg", "does not end in .png"},
        {"t%", "does not end in .png"},
        {"sub/%d.png", "is a file name and cannot hold a directory"},
#ifdef _WIN32
        {"sub\\%d.png", "is a file name and cannot hold a directory"},
        // A drive would put the file outside the output directory.
        {"c:%d.png", "holds a character not allowed in Windows file names (<>:\"|?*)"},
        {"t?%d.png", "holds a character not allowed in Windows file names (<>:\"|?*)"},
#endif
    };
    for (const auto& [pattern, why] : cases) {
        std::string error;
        EXPECT_FALSE(ParseNamePattern(pattern, error)) << pattern;
        EXPECT_EQ(error, "--name: '" + std::string(pattern) + "' " + std::string(why));
    }
}

}  // namespace
}  // namespace brindle::exporter
