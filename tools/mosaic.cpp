#include "tools/mosaic.h"

#include <algorithm>
#include <cstring>

#include "tools/ordered_pipeline.h"

namespace brindle::exporter {

std::array<std::optional<uint64_t>, kTileCount> MosaicTileSources(uint64_t passes) {
    // Later passes overwrite earlier ones, so walk back from the last pass and
    // keep the first pass found for each tile. Usually 25 passes cover every
    // tile; around a wrap of the row offset a few more are needed.
    std::array<std::optional<uint64_t>, kTileCount> sources;
    const uint32_t tiles_per_row = ::TilesPerRow(::kClientSize);
    uint32_t found = 0;
    for (uint64_t pass = passes; pass-- > 0 && found < kTileCount;) {
        // The window's pass counter is 32-bit: its tiles repeat after 2^32 passes.
        const ::TilePosition origin =
            ::TileOrigin(static_cast<uint32_t>(pass), tiles_per_row, ::kClientSize);
        const uint32_t tile = origin.y / ::kTileSize * kMosaicTilesPerRow + origin.x / ::kTileSize;
        if (!sources[tile]) {
            sources[tile] = pass;
            ++found;
        }
    }
    return sources;
}

std::vector<Pixel> ComposeMosaic(uint64_t passes, unsigned jobs) {
    const auto sources = MosaicTileSources(passes);
    std::vector<Pixel> canvas(size_t{::kClientSize} * ::kClientSize, kBackgroundPixel);

    auto produce = [&sources](uint64_t tile, std::vector<uint8_t>& out) {
        out.resize(kTextureBytes);
        if (!sources[tile])
            return;
        // Per call: a thread_local buffer's destructor is unsafe on MinGW.
        std::vector<Pixel> texture(kTexelCount);
        SynthesizeTexture(TextureParametersAt(*sources[tile]), texture.data());
        std::memcpy(out.data(), texture.data(), kTextureBytes);
    };
    auto consume = [&](uint64_t tile, const std::vector<uint8_t>& bytes) {
        if (!sources[tile])
            return;
        const size_t left = tile % kMosaicTilesPerRow * kTextureSize;
        const size_t top = tile / kMosaicTilesPerRow * kTextureSize;
        for (int row = 0; row < kTextureSize; ++row) {
            std::memcpy(&canvas[(top + row) * ::kClientSize + left],
                        bytes.data() + size_t{kTextureSize} * 4 * row, size_t{kTextureSize} * 4);
        }
    };
    RunOrderedPipeline(0, kTileCount, jobs, produce, consume);
    return canvas;
}

}  // namespace brindle::exporter
