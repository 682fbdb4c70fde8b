// The allocation counter sees every form of operator new that code can
// reach: a test that shows a path allocates nothing is only as good as that.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>

#include "tests/support/allocation_counter.h"

namespace {

using brindle::testing_support::AllocationCount;
using brindle::testing_support::FailAllocationsAfter;

// Wider than any default alignment, as the synthesis scratch is.
struct alignas(64) OverAligned {
    unsigned char bytes[64];
};

struct Plain {
    int value;
};

// Keeps the compiler from eliding an allocation whose block is never used.
void* volatile g_sink;

template <typename T>
T* Keep(T* p) {
    g_sink = p;
    return p;
}

struct AllocationForm {
    const char* name;
    void* (*allocate)();  // null where a nothrow form fails
    void (*release)(void*);
    bool nothrow;
    std::size_t alignment;
};

const AllocationForm kForms[] = {
    {"new T", []() -> void* { return Keep(new Plain); },
     [](void* p) { delete static_cast<Plain*>(p); }, false, alignof(Plain)},
    {"new T[]", []() -> void* { return Keep(new Plain[3]); },
     [](void* p) { delete[] static_cast<Plain*>(p); }, false, alignof(Plain)},
    {"new (nothrow) T", []() -> void* { return Keep(new (std::nothrow) Plain); },
     [](void* p) { delete static_cast<Plain*>(p); }, true, alignof(Plain)},
    {"new (nothrow) T[]", []() -> void* { return Keep(new (std::nothrow) Plain[3]); },
     [](void* p) { delete[] static_cast<Plain*>(p); }, true, alignof(Plain)},
    {"new aligned T", []() -> void* { return Keep(new OverAligned); },
     [](void* p) { delete static_cast<OverAligned*>(p); }, false, alignof(OverAligned)},
    {"new aligned T[]", []() -> void* { return Keep(new OverAligned[3]); },
     [](void* p) { delete[] static_cast<OverAligned*>(p); }, false, alignof(OverAligned)},
    {"new (nothrow) aligned T", []() -> void* { return Keep(new (std::nothrow) OverAligned); },
     [](void* p) { delete static_cast<OverAligned*>(p); }, true, alignof(OverAligned)},
    {"new (nothrow) aligned T[]", []() -> void* { return Keep(new (std::nothrow) OverAligned[3]); },
     [](void* p) { delete[] static_cast<OverAligned*>(p); }, true, alignof(OverAligned)},
    {"make_unique<aligned T>",
     []() -> void* { return Keep(std::make_unique<OverAligned>().release()); },
     [](void* p) { std::unique_ptr<OverAligned>{static_cast<OverAligned*>(p)}; }, false,
     alignof(OverAligned)},
    {"operator new(size, alignment)",
     []() -> void* { return Keep(operator new (100, std::align_val_t{4096})); },
     [](void* p) { operator delete (p, std::align_val_t{4096}); }, false, 4096},
};

TEST(AllocationCounter, EveryFormCountsOnceAndIsAligned) {
    for (const AllocationForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const long before = AllocationCount();
        void* p = form.allocate();
        EXPECT_EQ(AllocationCount() - before, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % form.alignment, 0u);
        form.release(p);
        EXPECT_EQ(AllocationCount() - before, 1) << "freeing allocates nothing";
    }
}

TEST(AllocationCounter, EveryFormFailsWhenTheLimitIsReached) {
    for (const AllocationForm& form : kForms) {
        SCOPED_TRACE(form.name);
        FailAllocationsAfter(0);
        void* p = nullptr;
        bool threw = false;
        try {
            p = form.allocate();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        FailAllocationsAfter(-1);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(threw, !form.nothrow) << "the throwing forms throw, the nothrow ones return null";
        if (p != nullptr) {
            form.release(p);
        }
    }
}

TEST(AllocationCounter, TheLimitAllowsItsCountFirst) {
    FailAllocationsAfter(2);
    void* first = operator new(8, std::nothrow);
    void* second = operator new (8, std::align_val_t{32}, std::nothrow);
    void* third = operator new[](8, std::nothrow);
    FailAllocationsAfter(-1);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    operator delete(first);
    operator delete (second, std::align_val_t{32});
}

}  // namespace
