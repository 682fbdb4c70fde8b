#include "tools/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace brindle::exporter {
namespace {

// An item's bytes: its index, then a length that varies with it, so that a
// mixed-up slot or a stale buffer shows.
void ProduceNumbered(uint64_t index, std::vector<uint8_t>& out) {
    out.assign(8 + index % 13, static_cast<uint8_t>(index * 7));
    std::memcpy(out.data(), &index, 8);
    // Uneven work, so that items finish out of order.
    volatile uint64_t spin = 0;
    for (uint64_t i = 0; i < (index * 2654435761u) % 20000; ++i)
        spin = spin + i;
}

std::vector<uint8_t> Numbered(uint64_t index) {
    std::vector<uint8_t> bytes;
    ProduceNumbered(index, bytes);
    return bytes;
}

struct OrderCase {
    uint64_t first, count;
    unsigned jobs;
};

TEST(RunOrderedPipeline, ConsumesEveryItemOnceInOrder) {
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    // Counts that divide evenly among the threads and counts that leave a remainder.
    const OrderCase cases[] = {{0, 0, 4},        {0, 1, 4},          {5, 3, 16},  {0, 500, 1},
                               {0, 500, 2},      {100, 500, 7},      {3, 503, 5}, {0, 64, 64},
                               {top - 9, 10, 3}, {top - 101, 102, 2}};
    for (const OrderCase& c : cases) {
        uint64_t expected = c.first;
        uint64_t consumed = 0;
        RunOrderedPipeline(c.first, c.count, c.jobs, ProduceNumbered,
                           [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                               EXPECT_EQ(index, expected);
                               EXPECT_EQ(bytes, Numbered(index));
                               ++expected;
                               ++consumed;
                           });
        EXPECT_EQ(consumed, c.count) << "first " << c.first << ", jobs " << c.jobs;
    }
}

TEST(RunOrderedPipeline, CountsNearTwoToTheSixtyFourStartAtTheFirstItem) {
    // Every count the options allow must be exported: a chunk count that
    // wrapped made such runs end at once with nothing consumed. The consumer
    // stops the run after a few items.
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    struct Stop {};
    for (const uint64_t count : {top, top - 1, top - 2, top - 3, top / 2 + 1}) {
        for (const unsigned jobs : {2u, 3u, 4u, 7u}) {
            const uint64_t first = top - count + 1;  // the last index is the largest there is
            uint64_t expected = first;
            try {
                RunOrderedPipeline(first, count, jobs, ProduceNumbered,
                                   [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                                       if (index != expected || bytes != Numbered(index)) {
                                           ADD_FAILURE() << "item " << index << " out of order";
                                           throw Stop{};
                                       }
                                       if (++expected - first == 40)
                                           throw Stop{};
                                   });
                ADD_FAILURE() << "ended without consuming, count " << count << ", jobs " << jobs;
            } catch (const Stop&) {
            }
            EXPECT_EQ(expected - first, 40u) << "count " << count << ", jobs " << jobs;
        }
    }
}

TEST(RunOrderedPipeline, HoldsOnlyAFewItemsPerJob) {
    // A slow consumer: the workers must wait for it instead of running ahead.
    const unsigned jobs = 4;
    std::atomic<uint64_t> started{0};
    uint64_t most_ahead = 0;
    RunOrderedPipeline(
        0, 300, jobs,
        [&](uint64_t index, std::vector<uint8_t>& out) {
            ++started;
            ProduceNumbered(index, out);
        },
        [&](uint64_t index, const std::vector<uint8_t>&) {
            most_ahead = std::max(most_ahead, started.load() - index);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
    EXPECT_LE(most_ahead, 16u * jobs);  // far below the 300 of an unbounded run
}

struct FailureCase {
    unsigned jobs;
    bool in_produce;  // else in consume
};

TEST(RunOrderedPipeline, StopsAtTheFirstFailureAndRethrowsIt) {
    const FailureCase cases[] = {{1, true}, {1, false}, {4, true}, {4, false}, {32, true}};
    const uint64_t failing = 37;
    for (const FailureCase& c : cases) {
        uint64_t consumed = 0;
        bool out_of_bounds = false;
        auto produce = [&](uint64_t index, std::vector<uint8_t>& out) {
            if (c.in_produce && index == failing)
                throw std::runtime_error("produce failed");
            ProduceNumbered(index, out);
        };
        auto consume = [&](uint64_t index, const std::vector<uint8_t>&) {
            if (!c.in_produce && index == failing)
                throw std::runtime_error("consume failed");
            out_of_bounds |= index >= failing;
            ++consumed;
        };
        try {
            RunOrderedPipeline(0, 1000, c.jobs, produce, consume);
            ADD_FAILURE() << "no exception, jobs " << c.jobs;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.in_produce ? "produce failed" : "consume failed");
        }
        // Nothing at or after the failing item is consumed; alone, a job
        // consumes everything before it.
        EXPECT_FALSE(out_of_bounds) << "jobs " << c.jobs;
        if (c.jobs == 1) {
            EXPECT_EQ(consumed, failing);
        }
    }
}

}  // namespace
}  // namespace brindle::exporter
