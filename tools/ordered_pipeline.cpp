#include "tools/ordered_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace brindle::exporter {
namespace {

// Items handed out per job before the consumer must catch up.
constexpr unsigned kSlotsPerJob = 3;

// A ring of item buffers shared by the workers and the consumer. Item i lives
// in slot i % slots; a worker may claim item i only once item i - slots has
// been consumed, so no slot is ever written while it is read.
class OrderedRing {
public:
    OrderedRing(uint64_t first, uint64_t count, unsigned jobs, const ProduceItem& produce)
        : first_(first), count_(count), produce_(produce), slots_(size_t{jobs} * kSlotsPerJob) {}

    void Work() {
        for (;;) {
            uint64_t item;
            {
                std::unique_lock lock(mutex_);
                slot_freed_.wait(lock, [&] {
                    return stopped_ || next_claim_ == count_ ||
                           next_claim_ < next_consume_ + slots_.size();
                });
                if (stopped_ || next_claim_ == count_)
                    return;
                item = next_claim_++;
            }
            Slot& slot = slots_[item % slots_.size()];
            try {
                produce_(first_ + item, slot.bytes);
            } catch (...) {
                Stop(std::current_exception());
                return;
            }
            bool awaited;
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
                awaited = item == next_consume_;  // the consumer waits for no other item
            }
            if (awaited)
                slot_filled_.notify_one();
        }
    }

    void Consume(const ConsumeItem& consume) {
        for (uint64_t item = 0; item < count_; ++item) {
            Slot& slot = slots_[item % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                slot_filled_.wait(lock, [&] { return stopped_ || slot.ready; });
                if (stopped_)
                    return;
            }
            try {
                consume(first_ + item, slot.bytes);
            } catch (...) {
                Stop(std::current_exception());
                return;
            }
            {
                std::lock_guard lock(mutex_);
                slot.ready = false;
                ++next_consume_;
            }
            // One slot freed lets one worker on; waking them all would make
            // them fight the consumer for the lock on every item.
            slot_freed_.notify_one();
        }
    }

    void Stop(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = error;
            stopped_ = true;
        }
        slot_freed_.notify_all();
        slot_filled_.notify_all();
    }

    std::exception_ptr error() const { return error_; }

private:
    struct Slot {
        std::vector<uint8_t> bytes;
        bool ready = false;
    };

    const uint64_t first_, count_;
    const ProduceItem& produce_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable slot_freed_, slot_filled_;
    uint64_t next_claim_ = 0, next_consume_ = 0;  // offsets from first_
    bool stopped_ = false;
    std::exception_ptr error_;
};

}  // namespace

void RunOrderedPipeline(uint64_t first, uint64_t count, unsigned jobs, const ProduceItem& produce,
                        const ConsumeItem& consume) {
    jobs = static_cast<unsigned>(std::clamp<uint64_t>(count, 1, std::max(jobs, 1u)));
    if (jobs == 1) {
        // One job needs no threads: produce and consume in turn.
        std::vector<uint8_t> bytes;
        for (uint64_t item = 0; item < count; ++item) {
            produce(first + item, bytes);
            consume(first + item, bytes);
        }
        return;
    }

    OrderedRing ring(first, count, jobs, produce);
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    try {
        for (unsigned i = 0; i < jobs; ++i)
            workers.emplace_back([&ring] { ring.Work(); });
    } catch (...) {
        ring.Stop(std::current_exception());
    }
    if (workers.size() == jobs)
        ring.Consume(consume);
    ring.Stop(nullptr);
    for (std::thread& worker : workers)
        worker.join();
    if (ring.error())
        std::rethrow_exception(ring.error());
}

}  // namespace brindle::exporter
