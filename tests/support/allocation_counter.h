// AllocationCount: how many times the process has allocated with operator new.
//
// Linking the brindle_allocation_counter object library replaces the global
// operator new and delete with counting forms, so a test or benchmark can
// show that a hot path allocates nothing.
#pragma once

namespace brindle::testing_support {

// Allocations of every thread since the process started.
long AllocationCount();

}  // namespace brindle::testing_support
