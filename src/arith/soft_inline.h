// The soft extended type's short paths are inlined into every caller, and
// tell the compiler which way their tests mostly go.
#pragma once

#if defined(__GNUC__)
#define ORBELINE_SOFT_INLINE inline __attribute__((always_inline))
#define ORBELINE_SOFT_LIKELY(c) __builtin_expect(static_cast<bool>(c), 1)
#else
#define ORBELINE_SOFT_INLINE inline
#define ORBELINE_SOFT_LIKELY(c) (c)
#endif
