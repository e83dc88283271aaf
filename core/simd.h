// The processor features the core's hot loops use, decided once for every compiler.
#pragma once

// SSE2 is part of every x86-64 processor. GCC and Clang say so with __SSE2__; MSVC defines no
// such macro for x64 (only _M_X64, or _M_IX86_FP >= 2 for 32-bit x86 built with /arch:SSE2), so a
// loop guarded by __SSE2__ alone silently falls back to bytes in an MSVC build.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define SKERRIN_SSE2 1
#include <emmintrin.h>
#else
#define SKERRIN_SSE2 0
#endif

// POPCNT is in every x86-64 processor since 2008-2009 (Windows 11 requires it), yet GCC and
// Clang compile std::popcount for plain x86-64 as a call to libgcc's __popcountdi2, which took
// 5% of opening 100 MB. Functions that count bits in a hot loop carry this attribute; functions
// with it cannot be inlined into ones without it, so it goes on whole counting loops only. MSVC
// emits its own popcount sequence and needs nothing here.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SKERRIN_POPCNT [[gnu::target("popcnt")]]
#else
#define SKERRIN_POPCNT
#endif
