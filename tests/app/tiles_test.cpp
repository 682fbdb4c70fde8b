// Where each pass of the main loop draws: the tile arithmetic in its exact
// types, including the 32-bit wrap of the row offset.
#include "texture/tiles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TilesPerRow, FloorsTheClientSizeOverTheTileSize) {
    EXPECT_EQ(TilesPerRow(640), 5u);
    EXPECT_EQ(TilesPerRow(639), 4u);
    EXPECT_EQ(TilesPerRow(128), 1u);
    EXPECT_EQ(TilesPerRow(127), 0u);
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
