// The picture of the program's window after a number of passes, made without
// a window: which texture each tile shows in the end. Where a pass draws is
// the window's own rule (texture/include/texture/tiles.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "texture/texture.h"
#include "texture/tiles.h"

namespace brindle::exporter {

inline constexpr uint32_t kMosaicTilesPerRow = ::kClientSize / ::kTileSize;
inline constexpr uint32_t kTileCount = kMosaicTilesPerRow * kMosaicTilesPerRow;
// The window class's background (the system's window colour, white) shows
// wherever no texture has been drawn yet.
inline constexpr Pixel kBackgroundPixel = 0x00FFFFFF;

// For each tile (row by row, left to right) the index of the texture that it
// shows after `passes` passes, or nothing if no pass has drawn it. Pass p draws
// texture p, at the window's TileOrigin of its 32-bit pass counter.
std::array<std::optional<uint64_t>, kTileCount> MosaicTileSources(uint64_t passes);

// The window's client area after `passes` passes, kClientSize rows of
// kClientSize Pixels, synthesising the shown textures on `jobs` threads.
std::vector<Pixel> ComposeMosaic(uint64_t passes, unsigned jobs);

}  // namespace brindle::exporter
