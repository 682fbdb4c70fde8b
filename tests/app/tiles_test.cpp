// Where each pass of the main loop draws: the tile arithmetic in its exact
// types, including the 32-bit wrap of the row offset.
#include "texture/tiles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TilesPerRow, FloorsTheClientSizeOverTheTileSize) {
    const struct {
        uint32_t client, tiles;
    } cases[] = {{640, 5},
                 {639, 4},
                 {128, 1},
                 {127, 0},
                 {0, 0},
                 {1, 0},
                 {255, 1},
                 {256, 2},
                 // The float of 2^32 - 1 is 2^32.
                 {UINT32_MAX, 33554432}};
    for (const auto& c : cases) {
        EXPECT_EQ(TilesPerRow(c.client), c.tiles) << "client " << c.client;
    }
}

// Every input has its tile: a client narrower than one tile (no tile to a
// row) or without size holds no grid, and every pass draws at the corner;
// other sizes and counts that the window never uses follow the same steps.
TEST(TileOrigin, EveryClientSizeAndTileCountHasAnOrigin) {
    const struct {
        uint32_t n, tilesPerRow, clientSize;
        uint32_t x, y;
    } cases[] = {
        {0, 0, 100, 0, 0},
        {7, 0, 100, 0, 0},
        {UINT32_MAX, 0, 127, 0, 0},
        {3, TilesPerRow(127), 127, 0, 0},
        {3, 5, 0, 0, 0},
        {UINT32_MAX, 0, 0, 0, 0},
        // One tile to a row of 200: each pass a row down, modulo 200.
        {3, TilesPerRow(200), 200, 0, 184},
        // More tiles to a row than passes: the row stays 0, and the column's
        // offset wraps modulo 2^32.
        {UINT32_MAX, UINT32_MAX, 640, 0, 0},
        {UINT32_MAX - 1, UINT32_MAX, 640, 4294967040u, 0},
    };
    for (const auto& c : cases) {
        const TilePosition p = TileOrigin(c.n, c.tilesPerRow, c.clientSize);
        EXPECT_EQ(p.x, c.x) << "pass " << c.n << ", " << c.tilesPerRow << " a row, client "
                            << c.clientSize;
        EXPECT_EQ(p.y, c.y) << "pass " << c.n << ", " << c.tilesPerRow << " a row, client "
                            << c.clientSize;
    }
}

struct TileCase {
    uint32_t n;
    uint32_t x, y;
};

class TileOriginTest : public testing::TestWithParam<TileCase> {};

TEST_P(TileOriginTest, DrawsPassNAtItsTile) {
    const TileCase& c = GetParam();
    TilePosition p = TileOrigin(c.n, 5, 640);
    EXPECT_EQ(p.x, c.x) << "pass " << c.n;
    EXPECT_EQ(p.y, c.y) << "pass " << c.n;
}

INSTANTIATE_TEST_SUITE_P(Passes, TileOriginTest,
                         testing::Values(
                             // The first row, the next rows, and back to the top after 25 tiles.
                             TileCase{0, 0, 0}, TileCase{1, 128, 0}, TileCase{4, 512, 0},
                             TileCase{5, 0, 128}, TileCase{12, 256, 256}, TileCase{24, 512, 512},
                             TileCase{25, 0, 0}, TileCase{26, 128, 0},
                             // Row 33,554,431 is the last whose offset fits in 32 bits; from pass
                             // 167,772,160 on the offset wraps (2^32 is 256 mod 640, not 0).
                             TileCase{167772159, 512, 128}, TileCase{167772160, 0, 0},
                             TileCase{167772165, 0, 128},
                             // The last passes before the counter itself wraps to 0.
                             TileCase{4294967294u, 512, 384}, TileCase{4294967295u, 0, 512}));

// The row is a double quotient floored; for five tiles a row it must agree
// with the integer quotient over the whole 32-bit range, the wrap included.
TEST(TileOrigin, AgreesWithIntegerArithmeticOverTheWholeRange) {
    auto check = [](uint32_t n) {
        TilePosition p = TileOrigin(n, 5, 640);
        uint32_t row = n / 5;
        ASSERT_EQ(p.x, (n % 5) * 128) << "pass " << n;
        ASSERT_EQ(p.y, static_cast<uint32_t>(row * 128u) % 640) << "pass " << n;
    };
    for (uint64_t n = 0; n <= UINT32_MAX; n += 65521)
        check(static_cast<uint32_t>(n));
    for (uint32_t d = 0; d < 64; ++d) {
        check(167772160u - 32 + d);
        check(UINT32_MAX - d);
    }
}

}  // namespace
