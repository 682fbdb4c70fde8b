// Checked handles: every handle names its kind and a generation, so an
// unknown, stale or wrong-kind handle is told apart from a live one.
#include <algorithm>

#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

constexpr uint32_t kGenerationShift = 20;
constexpr uint32_t kKindShift = 16;
// Eleven bits keep every handle below 2^31, so a handle stored in a LONG
// reads back unchanged.
constexpr uint16_t kMaxGeneration = 0x7FF;

}  // namespace

uintptr_t HandleTable::Encode(uint32_t index, Kind kind, uint16_t generation) {
    return (uintptr_t{generation} << kGenerationShift) |
           (uintptr_t{static_cast<uint8_t>(kind)} << kKindShift) | index;
}

void HandleTable::PushFree(uint32_t index) {
    free_ring_[(free_head_ + free_count_) % free_ring_.size()] = index;
    ++free_count_;
}

uint32_t HandleTable::PopFree() {
    const uint32_t index = free_ring_[free_head_];
    free_head_ = (free_head_ + 1) % free_ring_.size();
    --free_count_;
    return index;
}

// Makes room in the ring for every slot there is, before a new slot is
// added; may throw std::bad_alloc, leaving the table as it was.
void HandleTable::GrowFreeRing() {
    if (free_ring_.size() >= entries_.size())
        return;
    std::vector<uint32_t> bigger(std::max<size_t>(64, entries_.size() * 2));
    for (size_t i = 0; i < free_count_; ++i)
        bigger[i] = free_ring_[(free_head_ + i) % free_ring_.size()];
    free_ring_.swap(bigger);
    free_head_ = 0;
}

uintptr_t HandleTable::Add(Kind kind, std::unique_ptr<Object> object) {
    uint32_t index = 0;
    if (free_count_ > kReuseDelay || (entries_.size() > kMaxIndex && free_count_ > 0)) {
        index = PopFree();
    } else if (entries_.size() <= kMaxIndex) {
        GrowFreeRing();
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    } else {
        return 0;
    }
    Entry& entry = entries_[index];
    entry.kind = kind;
    entry.generation = entry.generation % kMaxGeneration + 1;
    entry.object = std::move(object);
    ++live_[static_cast<size_t>(kind)];
    return Encode(index, kind, entry.generation);
}

Object* HandleTable::Find(uintptr_t handle, Kind kind) const {
    if (handle > 0xFFFFFFFFu)
        return nullptr;
    const uint32_t index = handle & 0xFFFF;
    const auto handle_kind = static_cast<Kind>((handle >> kKindShift) & 0xF);
    const auto generation = static_cast<uint16_t>(handle >> kGenerationShift);
    if (index == 0 || index >= entries_.size() || handle_kind != kind)
        return nullptr;
    const Entry& entry = entries_[index];
    if (entry.kind != kind || entry.generation != generation)
        return nullptr;
    return entry.object.get();
}

void HandleTable::Remove(uintptr_t handle) {
    const uint32_t index = handle & 0xFFFF;
    if (index == 0 || index >= entries_.size())
        return;
    Entry& entry = entries_[index];
    if (entry.kind == Kind::kNone || Encode(index, entry.kind, entry.generation) != handle)
        return;
    --live_[static_cast<size_t>(entry.kind)];
    entry.kind = Kind::kNone;
    entry.object.reset();
    PushFree(index);
}

int HandleTable::Count(Kind kind) const {
    return live_[static_cast<size_t>(kind)];
}

std::vector<uintptr_t> HandleTable::All(Kind kind) const {
    std::vector<uintptr_t> handles;
    for (uint32_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].kind == kind)
            handles.push_back(Encode(i, kind, entries_[i].generation));
    return handles;
}

}  // namespace brindle::platform::native
