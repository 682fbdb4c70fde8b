// The millisecond clock: its three sources, the performance counter's
// arithmetic, the multimedia period, and the unknown kind.
#include <cstdint>
#include <exception>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

using TimerTest = KelpieTest;

TEST_F(TimerTest, UnknownKindThrowsFromTheConstructor) {
    try {
        _KpTimer timer(static_cast<_KpTimerKind>(3));
        FAIL() << "no exception";
    } catch (const _KpException& thrown) {
        EXPECT_EQ(thrown.message, "Timer initialization failed");
        EXPECT_EQ(thrown.file, "framework/KpTimer.cpp");
        EXPECT_TRUE(LineHolds(thrown.file, thrown.line, "_KpThrow("))
            << thrown.file << ":" << thrown.line;
    }
}

// Readings of the real sources lie between readings taken around them.
TEST_F(TimerTest, RealSourcesAreReadUnchanged) {
    {
        _KpTimer timer(_KpTimerTickCount);
        const DWORD before = GetTickCount();
        const DWORD reading = timer.GetTime();
        const DWORD after = GetTickCount();
        EXPECT_LE(reading - before, after - before);
    }
    {
        _KpTimer timer(_KpTimerMultimedia);
        const DWORD before = timeGetTime();
        const DWORD reading = timer.GetTime();
        const DWORD after = timeGetTime();
        EXPECT_LE(reading - before, after - before);
    }
    {
        _KpTimer timer(_KpTimerPerformanceCounter);
        LARGE_INTEGER frequency = {};
        ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
        EXPECT_EQ(timer.frequency, static_cast<uint64_t>(frequency.QuadPart));
        // Whole milliseconds of a counter reading, modulo 2^32.
        auto milliseconds = [&frequency] {
            LARGE_INTEGER counter = {};
            QueryPerformanceCounter(&counter);
            return static_cast<DWORD>(static_cast<uint64_t>(counter.QuadPart) * 1000 /
                                      static_cast<uint64_t>(frequency.QuadPart));
        };
        const DWORD before = milliseconds();
        const DWORD reading = timer.GetTime();
        const DWORD after = milliseconds();
        EXPECT_LE(reading - before, after - before);
    }
}

#if !defined(_WIN32)
namespace testing = brindle::platform::testing;

class FakeClockTest : public KelpieTest {
protected:
    void SetUp() override {
        KelpieTest::SetUp();
        testing::UseFakeClock(true);
        testing::TakeTimePeriodCalls();
    }
};

// Whole milliseconds modulo 2^32, from unsigned counter and frequency.
struct CounterCase {
    const char* name;
    uint64_t frequency;
    uint64_t counter;
    DWORD expected;
};

// Names the case in test listings.
void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.name;
}

class CounterTest : public FakeClockTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTest, ScalesTheCounterToMilliseconds) {
    const CounterCase& c = GetParam();
    testing::SetFakePerformanceCounter(static_cast<int64_t>(c.counter),
                                       static_cast<int64_t>(c.frequency));
    _KpTimer timer(_KpTimerPerformanceCounter);
    EXPECT_EQ(timer.frequency, c.frequency);
    EXPECT_EQ(timer.GetTime(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CounterTest,
    ::testing::Values(CounterCase{"AcpiClock", 3579545, 7159090, 2000},
                      CounterCase{"TenMegahertz", 10000000, 12345678901ull, 1234567},
                      CounterCase{"PastTwoToThe32", 1000, 4294967301ull, 5},
                      CounterCase{"TopBitSet", 1000000000, 0x8000000000000000ull, 2077252342},
                      CounterCase{"AllBitsSet", 1, 0xFFFFFFFFFFFFFFFFull, 0},
                      CounterCase{"NoCounter", 0, 123456789, 0}),
    [](const ::testing::TestParamInfo<CounterCase>& info) { return info.param.name; });

// The frequency is read once, at construction.
TEST_F(FakeClockTest, FrequencyIsReadOnce) {
    testing::SetFakePerformanceCounter(5000, 1000);
    _KpTimer timer(_KpTimerPerformanceCounter);
    testing::SetFakePerformanceCounter(5000, 10);
    EXPECT_EQ(timer.GetTime(), 5000u);
}

TEST_F(FakeClockTest, MillisecondSourcesWrapWithThePlatform) {
    _KpTimer multimedia(_KpTimerMultimedia);
    _KpTimer ticks(_KpTimerTickCount);
    for (DWORD value : {0u, 1u, 0xFFFFFFFFu}) {
        testing::SetFakeMilliseconds(value);
        EXPECT_EQ(multimedia.GetTime(), value);
        EXPECT_EQ(ticks.GetTime(), value);
    }
}

TEST_F(FakeClockTest, MultimediaTimerBeginsAndEndsTheFinestPeriodOnce) {
    TIMECAPS caps = {};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
    {
        _KpTimer timer(_KpTimerMultimedia);
        const std::vector<testing::TimePeriodCall> begun = testing::TakeTimePeriodCalls();
        ASSERT_EQ(begun.size(), 1u);
        EXPECT_TRUE(begun[0].begin);
        EXPECT_EQ(begun[0].period, caps.wPeriodMin);
        timer.GetTime();
        EXPECT_TRUE(testing::TakeTimePeriodCalls().empty());
    }
    const std::vector<testing::TimePeriodCall> ended = testing::TakeTimePeriodCalls();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].begin);
    EXPECT_EQ(ended[0].period, caps.wPeriodMin);
}

TEST_F(FakeClockTest, OnlyTheMultimediaTimerRequestsAPeriod) {
    {
        _KpTimer counter(_KpTimerPerformanceCounter);
        _KpTimer ticks(_KpTimerTickCount);
        EXPECT_THROW(_KpTimer(static_cast<_KpTimerKind>(3)), _KpException);
    }
    EXPECT_TRUE(testing::TakeTimePeriodCalls().empty());
}
#endif

}  // namespace
}  // namespace kelpie_test
