// The exporter run in-process, so that its file handling is also checked on
// the Windows build (under Wine), where the program itself is not run.
#include "tools/exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifndef BRINDLE_EXPORT_RAW_ONLY
#include "tests/tools/png_decoder.h"
#endif
#include "tests/tools/temp_dir.h"
#include "texture/texture.h"
#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

#ifndef BRINDLE_EXPORT_RAW_ONLY
using testing_support::DecodedPng;
using testing_support::DecodePng;
#endif
using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileText;

#ifndef BRINDLE_EXPORT_RAW_ONLY
std::vector<Pixel> Texture(uint64_t index) {
    std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    return texture;
}
#endif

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

// The run's standard output and error are files of its own directory, not
// std::tmpfile's: msvcrt makes those in the drive's root under names that
// test processes running at once may share, and then returns null.
std::FILE* OpenStreamFile(const TempDir& dir, const std::string& name) {
    std::FILE* file = std::fopen((dir / name).string().c_str(), "w+b");
    EXPECT_NE(file, nullptr) << "cannot open " << (dir / name).string();
    return file;
}

Outcome RunInProcess(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    TempDir streams;
    std::FILE* out = OpenStreamFile(streams, "out");
    std::FILE* err = OpenStreamFile(streams, "err");
    if (out == nullptr || err == nullptr) {
        for (std::FILE* file : {out, err})
            if (file != nullptr)
                std::fclose(file);
        return {-1, "", "the run's stream files could not be opened"};
    }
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

#ifdef BRINDLE_EXPORT_RAW_ONLY
TEST(RunExporter, PngRequestsInARawOnlyBuildFailWithOneLineAndLeaveNothing) {
    TempDir dir;
    const Outcome cases[] = {
        RunInProcess({"-f", "png", "-o", (dir / "pngs").string()}),
        RunInProcess({"-f", "png", "-o", "-"}),
        RunInProcess({"--mosaic", "3", "-o", (dir / "m.png").string()}),
    };
    for (const Outcome& outcome : cases) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("raw"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("brindle-export: ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}
#else
TEST(RunExporter, PngFilesAndMosaicDecodeToTheTextures) {
    // Run in-process so that the Windows build's files are decoded too, by
    // the system's own decoder.
    TempDir dir;
    const auto pngs = dir / "pngs";
    Outcome outcome = RunInProcess({"-f", "png", "-n", "2", "--first", "40", "-j", "2", "-o",
                                    pngs.string(), "--name", "t%d.png"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ListDirectory(pngs), (std::set<std::string>{"t40.png", "t41.png"}));
    for (uint64_t index : {40u, 41u}) {
        std::string name = std::to_string(index);
        name.insert(0, 1, 't');
        name += ".png";
        const DecodedPng png = DecodePng(ReadFileBytes(pngs / name));
        EXPECT_EQ(png.error, "");
        EXPECT_TRUE(png.pixels == Texture(index)) << index;
    }

    // Seven passes: the first row whole, two tiles of the second, white elsewhere.
    const auto mosaic = dir / "m.png";
    outcome = RunInProcess({"--mosaic", "7", "-o", mosaic.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<Pixel> expected(640 * 640, 0x00FFFFFF);
    for (uint64_t pass = 0; pass < 7; ++pass) {
        const std::vector<Pixel> texture = Texture(pass);
        for (size_t y = 0; y < 128; ++y) {
            std::copy_n(&texture[y * 128], 128,
                        &expected[(pass / 5 * 128 + y) * 640 + pass % 5 * 128]);
        }
    }
    const DecodedPng png = DecodePng(ReadFileBytes(mosaic));
    EXPECT_EQ(png.width, 640u);
    EXPECT_TRUE(png.pixels == expected);
}
#endif

#ifdef _WIN32
TEST(RunExporter, WindowsDeviceNamesAreWrittenInPlace) {
    // NUL in any case and any directory takes the bytes; no file appears,
    // no temporary is left.
    TempDir dir;
    for (const char* name : {"NUL", "nul", "Nul.raw", "NUL:", "nul:.raw"}) {
        const Outcome outcome = RunInProcess({"-n", "2", "-o", (dir / name).string()});
        EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());

    // The console, in any case and directory, is a terminal: refused before
    // it is opened, as standard output on a terminal is.
    for (const char* name : {"CON", "con.raw", "CON:"}) {
        const std::string target = (dir / name).string();
        const Outcome outcome = RunInProcess({"-n", "1", "-o", target});
        EXPECT_EQ(outcome.status, 2) << name;
        EXPECT_EQ(outcome.err, "brindle-export: cannot write '" + target +
                                   "': it is a terminal; use a file or a pipe\n");
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());

    // A name pattern that makes a device name is refused: the PNG would go
    // to the device, and the file would never appear.
    const auto pngs = dir / "pngs";
    const Outcome outcome =
        RunInProcess({"-f", "png", "-n", "1", "-o", pngs.string(), "--name", "com%d.png"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "brindle-export: cannot write '" + (pngs / "com0.png").string() +
                               "': Windows takes 'com0.png' for a device\n");
    EXPECT_FALSE(std::filesystem::exists(pngs)) << "the directory made for the export stays";
}
#endif

TEST(RunExporter, VersionNamesTheBuildThePathAndTheDeflater) {
#if defined(_WIN32)
    const std::string build = "Windows build", png = "PNG deflate by zlib ";
#elif defined(BRINDLE_EXPORT_RAW_ONLY)
    const std::string build = "native build", png = "raw output only)";
#else
    const std::string build = "native build", png = "PNG deflate by libdeflate ";
#endif
    for (const char* option : {"--version", "-V"}) {
        const Outcome outcome = RunInProcess({option});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const std::string expected = std::string("brindle-export ") + BRINDLE_VERSION + " (" +
                                     build + ", synthesis path " + SynthesisPathInUse() + ", " +
                                     png;
        EXPECT_EQ(outcome.out.substr(0, expected.size()), expected) << outcome.out;
        EXPECT_TRUE(outcome.out.ends_with(")\n")) << outcome.out;
    }
}

TEST(IsWindowsDeviceName, KnowsTheReservedNames) {
    for (const char* name : {"NUL", "nul", "Con", "CON.txt", "nul.tar.gz", "AUX", "prn", "COM1",
                             "lpt9", "NUL:", "nul::", "NUL:.txt", "COM1 :", "NUL."}) {
        EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
    }
    for (const char* name : {"NULL", "nu", "console", "COM", "COM10", "LPTX", "xNUL", ".nul", "",
                             ":", "NUL:x", "NUL:x.txt"}) {
        EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
    }
    for (const char* name : {"CON", "con", "Con.raw", "CON .txt", "CON:", "con:.raw"})
        EXPECT_TRUE(IsWindowsConsoleName(name)) << name;
    for (const char* name : {"NUL", "console", "CONIN", "xCON", ".con", "", "CON:x"})
        EXPECT_FALSE(IsWindowsConsoleName(name)) << name;
}

}  // namespace
}  // namespace brindle::exporter
