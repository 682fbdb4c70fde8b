#include "tools/mosaic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "texture/texture.h"

#if __has_include("app/Tiles.h")
#include "app/Tiles.h"
#define BRINDLE_HAVE_WINDOW_TILES 1
#endif

namespace brindle::exporter {
namespace {

struct TileCase {
    uint32_t pass;
    TileOrigin expected;
};

TEST(TileOriginOfPass, FollowsTheWindowsTileRule) {
    // Expected corners worked out by hand from x = (n mod 5) * 128 and
    // y = ((n / 5) * 128 mod 2^32) mod 640.
    const TileCase cases[] = {
        {0, {0, 0}},
        {4, {512, 0}},
        {5, {0, 128}},
        {24, {512, 512}},
        {25, {0, 0}},
        {26, {128, 0}},
        // Row 33554431 is the last whose offset fits in 32 bits.
        {167772159, {512, 128}},
        // Row 33554432: 128 * row is exactly 2^32 and wraps to 0 (unwrapped: 256).
        {167772160, {0, 0}},
        {167772165, {0, 128}},
        // The last 32-bit pass: row 858993459, 128 * row mod 2^32 = 2576980352.
        {4294967295u, {0, 512}},
    };
    for (const TileCase& c : cases) {
        const TileOrigin got = TileOriginOfPass(c.pass);
        EXPECT_EQ(got, c.expected)
            << "pass " << c.pass << ": got (" << got.x << ", " << got.y << ")";
    }
}

#ifdef BRINDLE_HAVE_WINDOW_TILES
TEST(TileOriginOfPass, AgreesWithTheWindowsOwnArithmetic) {
    // The program computes the row through a double quotient; the mosaic must
    // land every pass where the window does, also around the wraps.
    const uint32_t tiles = ::TilesPerRow(::kClientSize);
    auto check = [tiles](uint32_t pass) {
        const ::TilePosition window = ::TileOrigin(pass, tiles, ::kClientSize);
        const TileOrigin mosaic = TileOriginOfPass(pass);
        EXPECT_TRUE(window.x == mosaic.x && window.y == mosaic.y) << "pass " << pass;
    };
    for (uint64_t pass = 0; pass <= 0xFFFFFFFFu; pass += 65519)
        check(static_cast<uint32_t>(pass));
    // Around the first two wraps of the row offset and the end of the counter.
    for (uint64_t around : {167772160u, 335544320u, 4294967265u}) {
        for (uint64_t pass = around - 30; pass <= around + 30; ++pass) {
            check(static_cast<uint32_t>(pass));
        }
    }
}
#endif

// Replays the passes forward over a long window, each overwriting its tile.
std::array<std::optional<uint64_t>, kTileCount> ReplayTileSources(uint64_t passes) {
    std::array<std::optional<uint64_t>, kTileCount> sources;
    const uint64_t window = 2000;
    for (uint64_t pass = passes > window ? passes - window : 0; pass < passes; ++pass) {
        const TileOrigin origin = TileOriginOfPass(static_cast<uint32_t>(pass));
        sources[origin.y / 128 * 5 + origin.x / 128] = pass;
    }
    return sources;
}

TEST(MosaicTileSources, MatchesAForwardReplay) {
    const uint64_t wrap = 167772160;  // first pass whose row offset wraps
    const uint64_t cases[] = {0,
                              1,
                              7,
                              24,
                              25,
                              26,
                              51,
                              wrap - 1,
                              wrap,
                              wrap + 3,
                              wrap + 24,
                              wrap + 31,
                              wrap + 60,
                              4294967296,
                              4294967296 + 13,
                              1000000000000};
    for (uint64_t passes : cases) {
        EXPECT_EQ(MosaicTileSources(passes), ReplayTileSources(passes)) << passes << " passes";
    }
}

TEST(MosaicTileSources, LeavesUndrawnTilesEmpty) {
    const auto sources = MosaicTileSources(3);
    EXPECT_EQ(sources[0], 0u);
    EXPECT_EQ(sources[2], 2u);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), std::nullopt), 22);
}

std::vector<Pixel> Texture(uint64_t index) {
    std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    return texture;
}

// Draws passes forward onto a white canvas, as the window would.
std::vector<Pixel> ComposeByHand(uint64_t passes, uint64_t from) {
    std::vector<Pixel> canvas(640 * 640, 0x00FFFFFF);
    for (uint64_t pass = from; pass < passes; ++pass) {
        const TileOrigin origin = TileOriginOfPass(static_cast<uint32_t>(pass));
        const std::vector<Pixel> texture = Texture(pass);
        for (uint32_t y = 0; y < 128; ++y) {
            for (uint32_t x = 0; x < 128; ++x) {
                canvas[(origin.y + y) * 640 + origin.x + x] = texture[y * 128 + x];
            }
        }
    }
    return canvas;
}

TEST(ComposeMosaic, EqualsTheTilesDrawnByHand) {
    struct Case {
        uint64_t passes, replay_from;
        unsigned jobs;
    };
    // Just past the wrap of the row offset, 40 passes back cover every tile.
    const Case cases[] = {{0, 0, 1}, {8, 0, 3}, {28, 0, 1}, {167772163, 167772163 - 40, 4}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ComposeMosaic(c.passes, c.jobs) == ComposeByHand(c.passes, c.replay_from))
            << c.passes << " passes";
    }
}

}  // namespace
}  // namespace brindle::exporter
