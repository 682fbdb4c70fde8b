#include <gtest/gtest.h>

#include <system_error>
#include <thread>
#include <vector>

#include "texture/random.h"

namespace brindle {
namespace {

std::vector<int> Draws(int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(DrawRandom());
    }
    return draws;
}

TEST(RandomSource, FirstDrawsAfterSeedingWithZero) {
    SeedRandom(0);
    EXPECT_EQ(Draws(12), (std::vector<int>{38, 7719, 21238, 2437, 8855, 11797, 8365, 32285, 10450,
                                           30612, 5853, 28100}));
}

TEST(RandomSource, ReseedingRestartsTheSequence) {
    SeedRandom(12345);
    const std::vector<int> first = Draws(20);
    SeedRandom(12345);
    EXPECT_EQ(Draws(20), first);
}

TEST(RandomSource, FirstDrawsOfEachTexture) {
    SeedRandom(0);
    const std::vector<int> draws = Draws(327);
    EXPECT_EQ(draws[163], 28470);  // draw 164
    EXPECT_EQ(draws[326], 15529);  // draw 327
}

// Runs `body` on a thread of its own; false in a build without threads
// (WebAssembly), which has no other thread whose state could differ.
template <typename Body>
bool OnAnotherThread(Body body) {
    try {
        std::thread(body).join();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

TEST(RandomSource, AnUnseededThreadStartsFromOne) {
    SeedRandom(99);  // must not leak into the other thread
    std::vector<int> draws;
    if (!OnAnotherThread([&] { draws = Draws(5); }))
        GTEST_SKIP() << "this build has no threads";
    EXPECT_EQ(draws, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(RandomSource, ThreadsDoNotShareState) {
    SeedRandom(0);
    DrawRandom();
    if (!OnAnotherThread([] {
            SeedRandom(0);
            Draws(1000);
        }))
        GTEST_SKIP() << "this build has no threads";
    EXPECT_EQ(DrawRandom(), 7719);
}

TEST(RandomSource, OutputIsBitsSixteenToThirty) {
    // Bit 31 and the low 16 bits never show.
    const struct {
        uint32_t state;
        int output;
    } cases[] = {{0xFFFFFFFFu, 32767}, {0x80000000u, 0}, {0x0000FFFFu, 0},
                 {0x7FFF0000u, 32767}, {0x00010000u, 1}, {0xC0008000u, 16384}};
    for (const auto& c : cases) {
        EXPECT_EQ(RandomOutput(c.state), c.output) << std::hex << c.state;
    }
}

TEST(RandomSource, DrawsStayInRangeFromAnyState) {
    for (uint32_t state : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        SetRandomState(state);
        for (int draw : Draws(1000)) {
            ASSERT_GE(draw, 0);
            ASSERT_LE(draw, kRandomMax);
        }
    }
}

uint32_t StepSingly(uint32_t state, uint64_t draws) {
    for (uint64_t i = 0; i < draws; ++i) {
        state = StepRandomState(state);
    }
    return state;
}

TEST(RandomSource, SkipAheadLandsWhereSingleStepsDo) {
    const uint64_t counts[] = {0, 1, 2, 3, 163, 326, 163 * 2000, 65536, 1000003, 10000019};
    for (uint32_t start : {0u, 1u, 0x9E3779B9u}) {
        for (uint64_t k : counts) {
            EXPECT_EQ(AdvanceRandomState(start, k), StepSingly(start, k))
                << "start " << start << " k " << k;
        }
    }
}

TEST(RandomSource, SkipAheadWrapsWithThePeriod) {
    // The generator has full period 2^32, so 2^32 steps come back home.
    constexpr uint64_t kPeriod = uint64_t{1} << 32;
    for (uint32_t start : {0u, 12345u, 0xFFFFFFFFu}) {
        EXPECT_EQ(AdvanceRandomState(start, kPeriod), start);
        EXPECT_EQ(AdvanceRandomState(start, kPeriod + 163), StepSingly(start, 163));
        EXPECT_EQ(AdvanceRandomState(start, 5 * kPeriod + 1000003),
                  AdvanceRandomState(start, 1000003));
    }
    // Large skips compose like the steps they stand for.
    const uint64_t a = 0x123456789ABull, b = 0xFEDCBA98765ull;
    EXPECT_EQ(AdvanceRandomState(AdvanceRandomState(7, a), b), AdvanceRandomState(7, a + b));
    // One step short of the period is the step that leads back to the start.
    EXPECT_EQ(StepRandomState(AdvanceRandomState(42, kPeriod - 1)), 42u);
}

TEST(RandomSource, SkipRandomMovesTheThreadState) {
    SeedRandom(0);
    SkipRandom(163);
    EXPECT_EQ(DrawRandom(), 28470);
    SkipRandom(0);
    SeedRandom(0);
    SkipRandom(326);
    EXPECT_EQ(DrawRandom(), 15529);
}

}  // namespace
}  // namespace brindle
