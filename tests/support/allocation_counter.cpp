/*
 * Replaces global operator new and delete with forms built on malloc and free, counting
 * allocations and refusing them once a set allowance is spent. The forms of new defined here reach
 * CountAndAllow, whose atomics give all threads one count and one allowance.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, which GCC cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> g_allocations{0};
// While limited, the allocations left before operator new fails.
std::atomic<bool> g_limited{false};
std::atomic<long> g_allowed{0};

// Counts one allocation; false when it is to fail.
bool CountAndAllow() {
    // Counted before the limit is checked, so refused attempts count too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_limited.load(std::memory_order_relaxed))
        return true;
    // fetch_sub returns the old value: with 2 allowed, calls see 2, 1, 0, so the third fails, as
    // do later ones.
    return g_allowed.fetch_sub(1, std::memory_order_relaxed) > 0;
}
}  // namespace

long brindle::testing_support::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

void brindle::testing_support::FailAllocationsAfter(long allowed) {
    g_allowed.store(allowed, std::memory_order_relaxed);
    // Zero still limits: the very next allocation fails.
    g_limited.store(allowed >= 0, std::memory_order_relaxed);
}

// A zero size becomes 1 because malloc(0) may return null, which would look like exhaustion.
void* operator new(std::size_t size) {
    if (CountAndAllow())
        if (void* p = std::malloc(size == 0 ? 1 : size))
            return p;
    throw std::bad_alloc();
}
// Forwards without counting, so an array allocation counts once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountAndAllow() ? std::malloc(size == 0 ? 1 : size) : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
