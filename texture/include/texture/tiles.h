// Where the main loop draws each texture: a grid of 128 × 128 tiles that
// covers the square client area, filled row by row and then from the top
// again. The program's window and the exporter's mosaic both place their
// tiles with these functions, so the two cannot drift apart.
// The arithmetic is kept in the exact types the loop uses (a float factor, a
// double quotient, 32-bit wrap-around), because those decide where the very
// late passes land.
#pragma once

#include <cmath>
#include <cstdint>

inline constexpr uint32_t kClientSize = 640;  // client width and height
inline constexpr uint32_t kTileSize = 128;    // texture, bitmap and tile size

// The number of tiles in a row: the client size times 1/128 as a float,
// floored. 5 for a 640-pixel client area, 0 for one narrower than a tile.
inline uint32_t TilesPerRow(uint32_t clientSize) {
    return static_cast<uint32_t>(std::floor(static_cast<float>(clientSize) * 0.0078125f));
}

struct TilePosition {
    uint32_t x, y;
};

// The top-left corner of the tile that pass `n` draws. The row is the double
// quotient n / tilesPerRow, floored; its pixel offset is formed modulo 2^32
// before it is reduced modulo the client size, so from pass 167,772,160 on
// (where row × 128 no longer fits in 32 bits) the rows continue shifted.
// Without a whole tile to a row, or without a client area, there is no grid
// to step through: every pass draws at the top-left corner.
inline TilePosition TileOrigin(uint32_t n, uint32_t tilesPerRow, uint32_t clientSize) {
    if (tilesPerRow == 0 || clientSize == 0) {
        return {0, 0};
    }
    uint32_t x = (n % tilesPerRow) * kTileSize;
    double quotient = static_cast<double>(n) / static_cast<float>(tilesPerRow);
    uint32_t row = static_cast<uint32_t>(std::floor(quotient));
    uint32_t y = (row * kTileSize) % clientSize;
    return {x, y};
}
