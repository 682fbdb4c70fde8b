#include "tools/ordered_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "tools/output_file.h"

namespace brindle::exporter {
namespace {

// Items are handed out in chunks of consecutive items, so that the threads
// meet at the lock once per chunk rather than once per item: with textures
// made in tens of microseconds, per-item locking would cap the speed-up.
constexpr uint64_t kMaxChunkItems = 4;
// Chunks per job in the ring: one being made while another waits its turn.
constexpr unsigned kChunksPerJob = 2;

// Enough chunks for every job to have several, so that a short run still
// spreads over all the threads.
uint64_t ChunkItems(uint64_t count, unsigned jobs) {
    return std::clamp<uint64_t>(count / (uint64_t{jobs} * 8), 1, kMaxChunkItems);
}

// A ring of chunk buffers shared by the workers and the consumer. Chunk c
// lives in slot c % slots; a worker may claim chunk c only once chunk
// c - slots has been consumed, so no slot is ever written while it is read.
class OrderedRing {
public:
    OrderedRing(uint64_t first, uint64_t count, unsigned jobs, const ProduceItem& produce)
        : first_(first),
          count_(count),
          chunk_items_(ChunkItems(count, jobs)),
          // Rounded up without forming count + chunk_items_ - 1, which wraps
          // for counts near 2^64.
          chunk_count_(count / chunk_items_ + (count % chunk_items_ != 0)),
          produce_(produce),
          slots_(size_t{jobs} * kChunksPerJob) {
        for (Slot& slot : slots_)
            slot.items.resize(chunk_items_);
    }

    void Work() {
        for (;;) {
            uint64_t chunk;
            {
                std::unique_lock lock(mutex_);
                slot_freed_.wait(lock, [&] {
                    return stopped_ || (open_ && (next_claim_ == chunk_count_ ||
                                                  next_claim_ < next_consume_ + slots_.size()));
                });
                if (stopped_ || next_claim_ == chunk_count_)
                    return;
                chunk = next_claim_++;
            }
            Slot& slot = slots_[chunk % slots_.size()];
            try {
                for (uint64_t item = ChunkStart(chunk); item < ChunkEnd(chunk); ++item) {
                    produce_(first_ + item, slot.items[item - ChunkStart(chunk)]);
                }
            } catch (...) {
                Stop(std::current_exception());
                return;
            }
            bool awaited;
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
                awaited = chunk == next_consume_;  // the consumer waits for no other chunk
            }
            if (awaited)
                slot_filled_.notify_one();
        }
    }

    void Consume(const ConsumeItem& consume) {
        for (uint64_t chunk = 0; chunk < chunk_count_; ++chunk) {
            Slot& slot = slots_[chunk % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                slot_filled_.wait(lock, [&] { return stopped_ || slot.ready; });
                if (stopped_)
                    return;
            }
            try {
                for (uint64_t item = ChunkStart(chunk); item < ChunkEnd(chunk); ++item) {
                    consume(first_ + item, slot.items[item - ChunkStart(chunk)]);
                }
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
            // them fight the consumer for the lock.
            slot_freed_.notify_one();
        }
    }

    // Lets the workers claim chunks. Until then they only wait, so that a
    // run whose threads cannot all start ends before any worker has begun
    // to produce (and to allocate while memory or threads are short).
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        slot_freed_.notify_all();
    }

    // Ends the run; the first error is the one reported, unless `root_cause`
    // says this one explains the others (workers failing as threads could
    // not start).
    void Stop(std::exception_ptr error, bool root_cause = false) {
        {
            std::lock_guard lock(mutex_);
            if (!error_ || (error && root_cause))
                error_ = error;
            stopped_ = true;
        }
        slot_freed_.notify_all();
        slot_filled_.notify_all();
    }

    std::exception_ptr error() const { return error_; }

private:
    struct Slot {
        std::vector<std::vector<uint8_t>> items;
        bool ready = false;
    };

    uint64_t ChunkStart(uint64_t chunk) const { return chunk * chunk_items_; }
    // The last chunk may be short; its nominal end may lie beyond 2^64.
    uint64_t ChunkEnd(uint64_t chunk) const {
        return count_ - ChunkStart(chunk) <= chunk_items_ ? count_
                                                          : ChunkStart(chunk) + chunk_items_;
    }

    const uint64_t first_, count_;  // items
    const uint64_t chunk_items_, chunk_count_;
    const ProduceItem& produce_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable slot_freed_, slot_filled_;
    uint64_t next_claim_ = 0, next_consume_ = 0;  // chunks
    bool open_ = false, stopped_ = false;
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
    } catch (const std::system_error& error) {
        // The system's own text ("Resource temporarily unavailable") does
        // not say what was tried, nor what helps.
        ring.Stop(std::make_exception_ptr(ExportError("cannot start " + std::to_string(jobs) +
                                                      " worker threads: " + error.code().message() +
                                                      " (try a smaller --jobs)")),
                  true);
    } catch (...) {
        ring.Stop(std::current_exception());
    }
    if (workers.size() == jobs) {
        ring.Open();
        ring.Consume(consume);
    }
    ring.Stop(nullptr);
    for (std::thread& worker : workers)
        worker.join();
    if (ring.error())
        std::rethrow_exception(ring.error());
}

}  // namespace brindle::exporter
