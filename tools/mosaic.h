// The picture of the program's window after a number of passes, made without
// a window: where each pass draws its texture and which texture each tile
// shows in the end.
//
// Types and functions in this file: TileOrigin, TileOriginOfPass,
// MosaicTileSources, ComposeMosaic, and the window's sizes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "texture/texture.h"

namespace brindle::exporter {

inline constexpr uint32_t kClientSize = 640;
inline constexpr uint32_t kTilesPerRow = kClientSize / kTextureSize;
inline constexpr uint32_t kTileCount = kTilesPerRow * kTilesPerRow;
// The window class's background (the system's window colour, white) shows
// wherever no texture has been drawn yet.
inline constexpr Pixel kBackgroundPixel = 0x00FFFFFF;

struct TileOrigin {
    uint32_t x, y;
    bool operator==(const TileOrigin&) const = default;
};

// The top-left corner of the tile that pass `pass` (counting from 0) draws
// into. The window's pass counter is 32-bit, and the row offset is formed in
// 32-bit arithmetic before it is reduced, so it wraps as the window's does.
TileOrigin TileOriginOfPass(uint32_t pass);

// For each tile (row by row, left to right) the index of the texture that it
// shows after `passes` passes, or nothing if no pass has drawn it. Pass p draws
// texture p.
std::array<std::optional<uint64_t>, kTileCount> MosaicTileSources(uint64_t passes);

// The window's client area after `passes` passes, kClientSize rows of
// kClientSize Pixels, synthesising the shown textures on `jobs` threads.
std::vector<Pixel> ComposeMosaic(uint64_t passes, unsigned jobs);

}  // namespace brindle::exporter
