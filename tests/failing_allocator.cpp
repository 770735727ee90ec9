// malloc and realloc of this program go to glibc's own allocator through its __libc_ names, after
// a count; free stays glibc's, which owns every block either way.
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>

#include "sanitized.h"

#if defined(__GLIBC__) && !TOBREL_TESTS_SANITIZED
#define TOBREL_FAILING_ALLOCATOR 1
#else
#define TOBREL_FAILING_ALLOCATOR 0
#endif

namespace tobrel::testing {

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> asked{0};
std::atomic<std::size_t> failing_at{0};
std::atomic<std::size_t> largest{0};

}  // namespace

// Whether the allocation asked for now is to fail (for malloc and realloc below).
bool fails_now(std::size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return false;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  return ++asked == failing_at.load(std::memory_order_relaxed);
}

bool can_fail_allocations() {
  return TOBREL_FAILING_ALLOCATOR != 0;
}

void count_allocations(std::size_t fail_at) {
  asked = 0;
  largest = 0;
  failing_at = fail_at;
  counting = true;
}

std::size_t stop_counting() {
  counting = false;
  return asked;
}

std::size_t largest_allocation() {
  return largest;
}

}  // namespace tobrel::testing

#if TOBREL_FAILING_ALLOCATOR
extern "C" {
void* __libc_malloc(std::size_t size);                // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* block, std::size_t size);  // NOLINT(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
  return tobrel::testing::fails_now(size) ? nullptr : __libc_malloc(size);
}

void* realloc(void* block, std::size_t size) {
  return tobrel::testing::fails_now(size) ? nullptr : __libc_realloc(block, size);
}
}
#endif
