// The exporter's PNG files decoded by an independent decoder (libpng
// natively, the Windows Imaging Component under Wine) give back the pixels.
#include "tools/png_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "tests/tools/png_decoder.h"
#include "texture/texture.h"

namespace brindle::exporter {
namespace {

using testing_support::DecodedPng;
using testing_support::DecodePng;

std::vector<Pixel> Texture(uint64_t index) {
    std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    return texture;
}

void ExpectDecodesTo(const std::vector<uint8_t>& file, const std::vector<Pixel>& pixels,
                     uint32_t width, uint32_t height) {
    const DecodedPng decoded = DecodePng(file);
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.rgb8) << "not 8-bit RGB";
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_TRUE(decoded.pixels == pixels) << width << " x " << height;
}

TEST(EncodeRgbPng, TexturesDecodeToTheirPixels) {
    // Consecutive textures cover the metrics and switches.
    for (uint64_t index = 0; index < 12; ++index) {
        SCOPED_TRACE(index);
        const std::vector<Pixel> texture = Texture(index);
        ExpectDecodesTo(EncodeRgbPng(texture.data(), kTextureSize, kTextureSize), texture,
                        kTextureSize, kTextureSize);
    }
}

TEST(EncodeRgbPng, ImagesOfOtherSizesAndExtremeValuesDecode) {
    // Noise defeats the compressor and makes every difference to the row
    // above wrap around in both directions; the fourth byte must be ignored.
    std::mt19937 random(7);
    struct Size {
        uint32_t width, height;
    };
    for (const Size size : {Size{1, 1}, Size{3, 2}, Size{1, 300}, Size{640, 640}}) {
        std::vector<Pixel> noise(size_t{size.width} * size.height);
        for (Pixel& p : noise)
            p = random() & 0x00FFFFFF;
        std::vector<Pixel> with_top_byte = noise;
        for (Pixel& p : with_top_byte)
            p |= 0xAB000000;
        ExpectDecodesTo(EncodeRgbPng(with_top_byte.data(), size.width, size.height), noise,
                        size.width, size.height);
    }
    const std::vector<Pixel> white(64, 0x00FFFFFF), black(64, 0);
    ExpectDecodesTo(EncodeRgbPng(white.data(), 8, 8), white, 8, 8);
    ExpectDecodesTo(EncodeRgbPng(black.data(), 8, 8), black, 8, 8);
}

TEST(EncodeRgbPng, ThreadsEncodingAtOnceGetTheSameFiles) {
    // Each thread has its own compressor and buffers.
    std::vector<std::vector<Pixel>> textures;
    std::vector<std::vector<uint8_t>> alone;
    for (uint64_t index = 100; index < 104; ++index) {
        textures.push_back(Texture(index));
        alone.push_back(EncodeRgbPng(textures.back().data(), kTextureSize, kTextureSize));
    }
    std::vector<std::vector<uint8_t>> together(textures.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < textures.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round)
                together[i] = EncodeRgbPng(textures[i].data(), kTextureSize, kTextureSize);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(together == alone);
}

}  // namespace
}  // namespace brindle::exporter
