#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdint>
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
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_limited.load(std::memory_order_relaxed))
        return true;
    return g_allowed.fetch_sub(1, std::memory_order_relaxed) > 0;
}

void* Allocate(std::size_t size) {
    return CountAndAllow() ? std::malloc(size == 0 ? 1 : size) : nullptr;
}

// Over-aligned blocks come from malloc too, with room to move the start up
// to the alignment; the pointer malloc gave is kept just below the start.
// One scheme on every system (MinGW's C library has no aligned_alloc).
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t extra = align + sizeof(void*);
    if (!CountAndAllow() || size > SIZE_MAX - extra)
        return nullptr;
    void* raw = std::malloc(size + extra);
    if (raw == nullptr)
        return nullptr;
    const std::uintptr_t start =
        (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(start)[-1] = raw;
    return reinterpret_cast<void*>(start);
}

void FreeAligned(void* p) {
    if (p != nullptr)
        std::free(static_cast<void**>(p)[-1]);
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

// Every form of operator new counts once per call: plain and array, each
// throwing or nothrow, each with the default or an extended alignment.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    FreeAligned(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(p);
}
