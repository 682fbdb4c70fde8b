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

struct GoodCase {
    std::vector<std::string_view> args;
    ExportOptions expected;
};

class ExportOptionsGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ExportOptionsGood, ParsesToTheExpectedOptions) {
    const ParsedArguments parsed = Parse(GetParam().args);
    ASSERT_EQ(parsed.kind, ParsedArguments::Kind::kExport) << parsed.error;
    const ExportOptions& got = parsed.options;
    const ExportOptions& want = GetParam().expected;
    EXPECT_EQ(got.first, want.first);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.format, want.format);
    EXPECT_EQ(got.output, want.output);
    EXPECT_EQ(got.jobs, want.jobs);
    EXPECT_EQ(got.mosaic_passes, want.mosaic_passes);
}

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, ExportOptionsGood,
    testing::Values(
        // No arguments: texture 0, raw, to standard output, every core.
        GoodCase{{}, {0, 1, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--first", "1000000", "--count", "3"},
                 {1000000, 3, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--first=7", "--count=0", "--output=out.raw"},
                 {7, 0, ExportFormat::kRaw, "out.raw", 0, std::nullopt}},
        // The first index is 64-bit, and the last index may be the largest one.
        GoodCase{{"--first", "18446744073709551615"},
                 {kMax, 1, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--first", "18446744073709551614", "--count", "2"},
                 {kMax - 1, 2, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--count", "0", "--first", "18446744073709551615"},
                 {kMax, 0, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--format", "png", "--output", "dir", "--jobs", "4"},
                 {0, 1, ExportFormat::kPng, "dir", 4, std::nullopt}},
        GoodCase{{"--first", "007"}, {7, 1, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--format", "raw", "--output", "-"},
                 {0, 1, ExportFormat::kRaw, "-", 0, std::nullopt}},
        GoodCase{{"--jobs", "256"}, {0, 1, ExportFormat::kRaw, "-", 256, std::nullopt}},
        GoodCase{{"--mosaic", "0", "--output", "m.png"},
                 {0, 1, ExportFormat::kRaw, "m.png", 0, uint64_t{0}}},
        GoodCase{{"--output", "m.png", "--mosaic", "4294967321", "--jobs", "2"},
                 {0, 1, ExportFormat::kRaw, "m.png", 2, uint64_t{4294967321}}}));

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
        BadCase{{"-f"}, "unexpected argument '-f'"},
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
        BadCase{{"--format", "bmp"}, "--format: 'bmp' is not one of raw, png"},
        BadCase{{"--format", "PNG"}, "--format: 'PNG' is not one of raw, png"},
        BadCase{{"--format", "png"}, "--format png needs --output DIRECTORY"},
        BadCase{{"--format", "png", "--output", "-"}, "--format png needs --output DIRECTORY"},
        BadCase{{"--output", ""}, "--output: the path is empty"},
        BadCase{{"--jobs", "0"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--jobs", "257"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--jobs", "4294967297"}, "--jobs: must be between 1 and 256"},
        BadCase{{"--mosaic", "5"}, "--mosaic needs --output FILE.png"},
        BadCase{{"--mosaic", "5", "--output", "-"}, "--mosaic needs --output FILE.png"},
        BadCase{{"--mosaic", "5", "--output", "m.png", "--count", "2"},
                "--mosaic cannot be combined with --first, --count or --format"},
        BadCase{{"--mosaic", "5", "--output", "m.png", "--format", "png"},
                "--mosaic cannot be combined with --first, --count or --format"}));

TEST(ExportOptionsHelp, WinsWhereverItStands) {
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--help"}, {"--count", "3", "-h"}, {"--help", "--bogus"}}) {
        EXPECT_EQ(Parse(args).kind, ParsedArguments::Kind::kHelp);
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

}  // namespace
}  // namespace brindle::exporter
