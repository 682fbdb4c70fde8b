#include "tools/mosaic.h"

#include <algorithm>
#include <cstring>

#include "tools/ordered_pipeline.h"

namespace brindle::exporter {

TileOrigin TileOriginOfPass(uint32_t pass) {
    // The window computes the row as floor(double(pass) / 5.0f), which equals
    // the integer quotient for every 32-bit pass.
    const uint32_t row = pass / kTilesPerRow;
    const uint32_t x = (pass % kTilesPerRow) * uint32_t{kTextureSize};
    const uint32_t y = (row * uint32_t{kTextureSize}) % kClientSize;  // the product wraps first
    return {x, y};
}

std::array<std::optional<uint64_t>, kTileCount> MosaicTileSources(uint64_t passes) {
    // Later passes overwrite earlier ones, so walk back from the last pass and
    // keep the first pass found for each tile. Usually 25 passes cover every
    // tile; around a wrap of the row offset a few more are needed.
    std::array<std::optional<uint64_t>, kTileCount> sources;
    uint32_t found = 0;
    for (uint64_t pass = passes; pass-- > 0 && found < kTileCount;) {
        const TileOrigin origin = TileOriginOfPass(static_cast<uint32_t>(pass));
        const uint32_t tile = origin.y / kTextureSize * kTilesPerRow + origin.x / kTextureSize;
        if (!sources[tile]) {
            sources[tile] = pass;
            ++found;
        }
    }
    return sources;
}

std::vector<Pixel> ComposeMosaic(uint64_t passes, unsigned jobs) {
    const auto sources = MosaicTileSources(passes);
    std::vector<Pixel> canvas(size_t{kClientSize} * kClientSize, kBackgroundPixel);

    auto produce = [&sources](uint64_t tile, std::vector<uint8_t>& out) {
        out.resize(kTextureBytes);
        if (!sources[tile])
            return;
        thread_local std::vector<Pixel> texture(kTexelCount);
        SynthesizeTexture(TextureParametersAt(*sources[tile]), texture.data());
        std::memcpy(out.data(), texture.data(), kTextureBytes);
    };
    auto consume = [&](uint64_t tile, const std::vector<uint8_t>& bytes) {
        if (!sources[tile])
            return;
        const size_t left = tile % kTilesPerRow * kTextureSize;
        const size_t top = tile / kTilesPerRow * kTextureSize;
        for (int row = 0; row < kTextureSize; ++row) {
            std::memcpy(&canvas[(top + row) * kClientSize + left],
                        bytes.data() + size_t{kTextureSize} * 4 * row, size_t{kTextureSize} * 4);
        }
    };
    RunOrderedPipeline(0, kTileCount, jobs, produce, consume);
    return canvas;
}

}  // namespace brindle::exporter
