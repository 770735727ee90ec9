// Whether the tests run under a sanitizer, which reserves more address space than any limit that
// a test of running out of memory could set.
#pragma once

namespace tobrel::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED = true;  // GCC
#elif defined(__has_feature)
inline constexpr bool SANITIZED =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);  // clang
#else
inline constexpr bool SANITIZED = false;
#endif

}  // namespace tobrel::testing
