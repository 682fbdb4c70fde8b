#include "tools/mosaic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "texture/texture.h"
#include "texture/tiles.h"

namespace brindle::exporter {
namespace {

// Where the window draws pass `pass`, by its own rule.
::TilePosition WindowTile(uint64_t pass) {
    return ::TileOrigin(static_cast<uint32_t>(pass), ::TilesPerRow(::kClientSize), ::kClientSize);
}

// Replays the passes forward over a long window, each overwriting its tile.
std::array<std::optional<uint64_t>, kTileCount> ReplayTileSources(uint64_t passes) {
    std::array<std::optional<uint64_t>, kTileCount> sources;
    const uint64_t window = 2000;
    for (uint64_t pass = passes > window ? passes - window : 0; pass < passes; ++pass) {
        const ::TilePosition origin = WindowTile(pass);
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
        const ::TilePosition origin = WindowTile(pass);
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
