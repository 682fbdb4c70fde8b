// The exporter run in-process, so that its file handling is also checked on
// the Windows build (under Wine), where the program itself is not run.
#include "tools/exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/run_in_process.h"
#include "tests/tools/temp_dir.h"
#include "texture/texture.h"
#include "tools/output_file.h"
#include "tools/windows_device_names.h"

namespace brindle::exporter {
namespace {

using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::RunInProcess;
using testing_support::RunOutcome;
using testing_support::TempDir;
using testing_support::WriteFileText;

TEST(RunExporter, RawFileReplacesTheTargetWithTheTextures) {
    TempDir dir;
    const auto target = dir / "t.raw";
    WriteFileText(target, "previous");
    const RunOutcome outcome =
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
    const RunOutcome cases[] = {
        RunInProcess({"--count", "x"}),
        RunInProcess({"--output", (dir / "missing" / "t.raw").string()}),
        RunInProcess({"--output", dir.path().string()}),
    };
    for (const RunOutcome& outcome : cases) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("brindle-export: ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

#ifdef _WIN32
TEST(RunExporter, WindowsDeviceNamesAreWrittenInPlace) {
    // NUL in any case and any directory takes the bytes; no file appears,
    // no temporary is left.
    TempDir dir;
    for (const char* name : {"NUL", "nul", "Nul.raw", "NUL:", "nul:.raw"}) {
        const RunOutcome outcome = RunInProcess({"-n", "2", "-o", (dir / name).string()});
        EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());

    // The console, in any case and directory, is a terminal: refused before
    // it is opened, as standard output on a terminal is.
    for (const char* name : {"CON", "con.raw", "CON:"}) {
        const std::string target = (dir / name).string();
        const RunOutcome outcome = RunInProcess({"-n", "1", "-o", target});
        EXPECT_EQ(outcome.status, 2) << name;
        EXPECT_EQ(outcome.err, "brindle-export: cannot write '" + target +
                                   "': it is a terminal; use a file or a pipe\n");
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());

    // A name pattern that makes a device name is refused: the PNG would go
    // to the device, and the file would never appear.
    const auto pngs = dir / "pngs";
    const RunOutcome outcome =
        RunInProcess({"-f", "png", "-n", "1", "-o", pngs.string(), "--name", "com%d.png"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "brindle-export: cannot write '" + (pngs / "com0.png").string() +
                               "': Windows takes 'com0.png' for a device\n");
    EXPECT_FALSE(std::filesystem::exists(pngs)) << "the directory made for the export stays";
}
#endif

TEST(RunExporter, VersionNamesTheBuildThePathAndTheDeflater) {
#if defined(_WIN32)
    const std::string build = "Windows build";
#else
    const std::string build = "native build";
#endif
    const std::string deflate = BRINDLE_EXPECTED_DEFLATE;
    const std::string png =
        deflate == "none" ? "raw output only)" : "PNG deflate by " + deflate + " ";
    for (const char* option : {"--version", "-V"}) {
        const RunOutcome outcome = RunInProcess({option});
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
