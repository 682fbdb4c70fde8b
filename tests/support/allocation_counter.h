// AllocationCount: how many times the process has allocated with operator new.
// FailAllocationsAfter: makes operator new run out of memory on demand.
//
// Linking the brindle_allocation_counter object library replaces the global
// operator new and delete, in every form (array, nothrow, over-aligned), with
// counting ones, so a test or benchmark can show that a hot path allocates
// nothing, or that running out of memory at any allocation is handled.
#pragma once

namespace brindle::testing_support {

// Allocations of every thread since the process started.
long AllocationCount();

// After `allowed` more allocations, every throwing operator new throws
// std::bad_alloc (and every nothrow one returns null) until called again
// with a negative count, which lifts the limit.
void FailAllocationsAfter(long allowed);

}  // namespace brindle::testing_support
