// Parallel production of numbered items that are consumed strictly in order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace brindle::exporter {

// Makes the bytes of item `index` into `out` (resized as needed; it is reused
// between items, so steady state allocates nothing).
using ProduceItem = std::function<void(uint64_t index, std::vector<uint8_t>& out)>;
// Takes the bytes of item `index`; called on the calling thread, in index order.
using ConsumeItem = std::function<void(uint64_t index, const std::vector<uint8_t>& bytes)>;

// Produces items first .. first + count - 1 on `jobs` threads (1: on the
// calling thread alone) and consumes each in order. At most a few items per
// job are held at once, so memory stays bounded however long the run.
// The first exception thrown by either function stops the run and is rethrown
// here once every thread has finished.
void RunOrderedPipeline(uint64_t first, uint64_t count, unsigned jobs, const ProduceItem& produce,
                        const ConsumeItem& consume);

}  // namespace brindle::exporter
