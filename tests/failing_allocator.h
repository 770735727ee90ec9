// An allocator that fails on purpose: the tests' program takes over malloc and realloc (which
// operator new calls too) and can make the Nth allocation from a given moment return null.
#pragma once

#include <cstddef>

namespace tobrel::testing {

// Whether this build can fail allocations: with glibc and without a sanitizer, which keeps the
// allocator for itself.
bool can_fail_allocations();

// Counts allocations from now on; the `fail_at`th (1 is the next) returns null, 0 fails none.
void count_allocations(std::size_t fail_at);

// Stops counting and failing; returns how many allocations were asked for since
// count_allocations.
std::size_t stop_counting();

// The most bytes that one allocation asked for since count_allocations.
std::size_t largest_allocation();

// Counts one allocation of `size` bytes; whether it is the one to fail.
bool fails_now(std::size_t size);

}  // namespace tobrel::testing
