// The choices the renderer makes by the build it is compiled in, each named
// once here with the reason it exists; the drawing code reads these names.
// None of them changes a pixel: every build draws the same pictures.
#pragma once

namespace renderer_detail {

// Builds optimised for size (the device's -Os) keep one writer where the
// desktop has a faster one for each case: flash counts there, not time.
#if defined(__OPTIMIZE_SIZE__)
inline constexpr bool size_optimised = true;
#else
inline constexpr bool size_optimised = false;
#endif

// Where registers are 64 bits wide, 64-bit values cost no more than 32-bit
// ones, so the walks keep them and inline the calls that 32-bit cores make
// only to keep their frames apart.
inline constexpr bool wide_registers = sizeof(void*) >= 8;

// Frames: frames add up along a chain of calls, not across calls made one
// after the other. So the steps whose temporaries are large on a 32-bit core
// (128-bit products, a square root, the arc's floating point) are calls of
// their own ([[gnu::noinline]], each saying what it keeps apart), made from
// the loop rather than from one another. Every operation's stack must stay
// within 256 B on the device, which the device stack test checks on both
// cores (make test-device); make bench-device lists the deepest frames.

// A core without a 32 x 32 -> 64-bit multiply (Thumb-1: Cortex-M0+) would
// call the runtime's, whose frame adds to the caller's: products are built
// from 16-bit halves inline there.
#if defined(__ARM_ARCH_ISA_THUMB) && __ARM_ARCH_ISA_THUMB == 1
inline constexpr bool products_from_halves = true;
#else
inline constexpr bool products_from_halves = false;
#endif

// A core without a divide instruction (Thumb-1) would call the runtime's
// division: quotients are found by shifting and subtracting there, in a
// loop over the quotient's bits (renderer/wide.h).
#if defined(__ARM_ARCH) && !defined(__ARM_FEATURE_IDIV)
inline constexpr bool divide_in_software = true;
#else
inline constexpr bool divide_in_software = false;
#endif

// A core without a floating-point unit would call the runtime's
// single-precision routines: the triangle fills' conversions, divisions and
// additions are made in integer arithmetic there, with the same correctly
// rounded results (renderer/float_steps.h).
#if defined(__SOFTFP__)
inline constexpr bool software_float = true;
#else
inline constexpr bool software_float = false;
#endif

// Whether word stores may go to any address; where they may not, memset does
// the aligning of long fills.
#if defined(__ARM_FEATURE_UNALIGNED) || defined(__x86_64__) || defined(__i386__)
inline constexpr bool unaligned_words = true;
#else
inline constexpr bool unaligned_words = false;
#endif

// Bare-metal builds (CMake defines MONO_RENDERER_COMPACT_TEXT for them) draw
// text with less code and without the default font's 772-byte row table.
#if defined(MONO_RENDERER_COMPACT_TEXT)
inline constexpr bool compact_text = true;
#else
inline constexpr bool compact_text = false;
#endif

}  // namespace renderer_detail
