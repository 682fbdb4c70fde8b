// Time: the multimedia timer's capabilities and periods, the tick count,
// the multimedia time and the performance counter.
#include "tests/platform/core/support.h"

namespace conformance {
namespace {

using TimeTest = PlatformTest;

TEST_F(TimeTest, TheTimerCapabilitiesBoundThePeriods) {
    TIMECAPS caps = {};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_GE(caps.wPeriodMin, 1u);
    EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
    EXPECT_NE(timeGetDevCaps(&caps, sizeof caps - 1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
}

TEST_F(TimeTest, ReadingsNeverGoBackAndTheFrequencyIsFixed) {
    LARGE_INTEGER frequency = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    LARGE_INTEGER earlier = {};
    ASSERT_TRUE(QueryPerformanceCounter(&earlier));
    DWORD ticks = GetTickCount();
    DWORD media = timeGetTime();
    for (int i = 0; i < 1000; ++i) {
        LARGE_INTEGER now = {};
        ASSERT_TRUE(QueryPerformanceCounter(&now));
        ASSERT_GE(now.QuadPart, earlier.QuadPart);
        earlier = now;
        const DWORD ticks_now = GetTickCount();
        const DWORD media_now = timeGetTime();
        ASSERT_LT(ticks_now - ticks, 0x80000000u);  // no step back, modulo 2^32
        ASSERT_LT(media_now - media, 0x80000000u);
        ticks = ticks_now;
        media = media_now;
    }
    LARGE_INTEGER again = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&again));
    EXPECT_EQ(again.QuadPart, frequency.QuadPart);
    // The halves are the quad's low and high 32 bits.
    EXPECT_EQ(again.LowPart, static_cast<DWORD>(again.QuadPart & 0xFFFFFFFF));
    EXPECT_EQ(again.u.HighPart, static_cast<LONG>(again.QuadPart >> 32));
}

// A capabilities structure too small, or none, cannot be filled; a larger
// one gets the fields it begins with.
TEST_F(TimeTest, TimerCapabilitiesNeedTheirWholeStructure) {
    TIMECAPS caps = {};
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeGetDevCaps(&caps, 0), static_cast<MMRESULT>(TIMERR_NOCANDO));
    struct {
        TIMECAPS caps;
        UINT more;
    } larger = {{0, 0}, 7};
    EXPECT_EQ(timeGetDevCaps(&larger.caps, sizeof larger), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_GE(larger.caps.wPeriodMin, 1u);
    EXPECT_EQ(larger.more, 7u);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), static_cast<MMRESULT>(TIMERR_NOCANDO));
}

}  // namespace
}  // namespace conformance
