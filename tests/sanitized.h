// Whether the tests run under a sanitizer, which reserves more address space than any limit that
// a test of running out of memory could set, and keeps the allocator for itself.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOBREL_TESTS_SANITIZED 1  // GCC
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOBREL_TESTS_SANITIZED 1  // clang
#endif
#endif
#ifndef TOBREL_TESTS_SANITIZED
#define TOBREL_TESTS_SANITIZED 0
#endif

namespace tobrel::testing {

inline constexpr bool SANITIZED = TOBREL_TESTS_SANITIZED != 0;

}  // namespace tobrel::testing
