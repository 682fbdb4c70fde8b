// The exporter run in-process, so that its file handling is also checked on
// the Windows build (under Wine), where the program itself is not run.
#include "tools/exporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/temp_dir.h"
#include "texture/texture.h"
#include "tools/png_encoding.h"
#include "tools/progress_bar.h"

namespace brindle::exporter {
namespace {

using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileText;

struct Outcome {
    int status;
    std::string out, err;
};

std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

Outcome RunInProcess(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunExporter(views, out, err);
    return {status, ReadAll(out), ReadAll(err)};
}

TEST(RunExporter, RawFileReplacesTheTargetWithTheTextures) {
    TempDir dir;
    const auto target = dir / "t.raw";
    WriteFileText(target, "previous");
    const Outcome outcome =
        RunInProcess({"--first", "3", "--count", "2", "--jobs", "2", "--output", target.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    std::vector<uint8_t> expected;
    std::vector<Pixel> texture(kTexelCount);
    for (uint64_t index : {3u, 4u}) {
        SynthesizeTexture(TextureParametersAt(index), texture.data());
        for (Pixel p : texture) {
            expected.insert(expected.end(),
                            {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>(p >> 8 & 0xFF),
                             static_cast<uint8_t>(p >> 16 & 0xFF), static_cast<uint8_t>(p >> 24)});
        }
    }
    EXPECT_TRUE(ReadFileBytes(target) == expected);
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"t.raw"});
}

TEST(RunExporter, ErrorsAreOneLineWithStatusTwo) {
    TempDir dir;
    const Outcome cases[] = {
        RunInProcess({"--count", "x"}),
        RunInProcess({"--output", (dir / "missing" / "t.raw").string()}),
        RunInProcess({"--output", dir.path().string()}),
    };
    for (const Outcome& outcome : cases) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("brindle-export: ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(RunExporter, PngNeedsLibpng) {
    if (kHavePng)
        GTEST_SKIP() << "this build writes PNG files";
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--format", "png", "--output", (dir / "pngs").string()},
          {"--mosaic", "3", "--output", (dir / "m.png").string()}}) {
        const Outcome outcome = RunInProcess(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err,
                  "brindle-export: PNG output is not available in this build (it has no "
                  "libpng)\n");
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(FormatProgressLine, FillsInProportion) {
    const std::pair<std::pair<uint64_t, uint64_t>, std::string> cases[] = {
        {{0, 10}, "[........................................]   0% 0/10"},
        {{5, 10}, "[####################....................]  50% 5/10"},
        {{10, 10}, "[########################################] 100% 10/10"},
        {{0, 0}, "[########################################] 100% 0/0"},
        {{1, 3}, "[#############...........................]  33% 1/3"},
        // Near the top of the 64-bit range the fraction must not overflow.
        {{18446744073709551615u, 18446744073709551615u},
         "[########################################] 100% "
         "18446744073709551615/18446744073709551615"},
    };
    for (const auto& [counts, line] : cases) {
        EXPECT_EQ(FormatProgressLine(counts.first, counts.second), line);
    }
}

}  // namespace
}  // namespace brindle::exporter
