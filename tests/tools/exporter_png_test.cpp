// PNG exports run in-process and decoded: natively by libpng, on Windows by
// the system's own decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/png_decoder.h"
#include "tests/tools/run_in_process.h"
#include "tests/tools/temp_dir.h"
#include "texture/texture.h"

namespace brindle::exporter {
namespace {

using testing_support::DecodedPng;
using testing_support::DecodePng;
using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::RunInProcess;
using testing_support::RunOutcome;
using testing_support::TempDir;

std::vector<Pixel> Texture(uint64_t index) {
    std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    return texture;
}

TEST(RunExporter, PngFilesAndMosaicDecodeToTheTextures) {
    // Run in-process so that the Windows build's files are decoded too, by
    // the system's own decoder.
    TempDir dir;
    const auto pngs = dir / "pngs";
    RunOutcome outcome = RunInProcess({"-f", "png", "-n", "2", "--first", "40", "-j", "2", "-o",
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
}  // namespace
}  // namespace brindle::exporter
