// Repeated single-precision addition, c = c + s with rounding to nearest
// after each step, carried out mostly in integer arithmetic.
//
// Inside one binade of c (one power-of-two interval, one spacing u) a step
// adds s rounded to a multiple of u, the same amount every time, except that
// on a tie the rounding goes to the even multiple, which depends on c; after
// one step inside the binade c is even and the amount is settled. In the bit
// pattern of c that amount is a constant difference d, so once two steps in
// a row have stayed in one binade, further steps add d to the bits for as
// long as the result stays inside that binade (and, going down, strictly
// above its lower edge, below which the spacing is finer). Only the steps
// that cross a binade are real additions: each binade is crossed once, so
// any number of steps costs a few hundred additions, and the value is the
// one that adding step by step gives.
#pragma once

#include <bit>
#include <cstdint>

#include "renderer/config.h"
#include "renderer/wide.h"

namespace renderer_detail {

// Single-precision arithmetic on bit patterns in integer arithmetic, rounded
// to nearest with ties to even as the hardware's: for cores without a
// floating-point unit (software_float), in place of the runtime's routines,
// for just the values the fills make. Every value is finite, and normal or
// zero.

// The float nearest to `magnitude`, negated when `negative` (and not 0): the
// leading one moved to the top, the 8 bits below the float's 24 rounded
// off. The exponent field is added to the mantissa with its leading one, so
// that the one and a carry out of the rounding each step it on.
[[gnu::noinline]] inline std::uint32_t soft_single(std::uint32_t magnitude, bool negative) {
  if (magnitude == 0) return 0;
  std::uint32_t exponent = 127 + 31 - 1;
  while ((magnitude >> 31) == 0) {
    magnitude <<= 1;
    --exponent;
  }
  std::uint32_t mantissa = magnitude >> 8;
  const std::uint32_t rest = magnitude & 0xFFu;
  if (rest > 0x80u || (rest == 0x80u && (mantissa & 1u) != 0)) ++mantissa;
  return (negative ? 0x80000000u : 0u) | ((exponent << 23) + mantissa);
}

// a / b for a normal or zero and b normal and positive, with a normal
// quotient: the mantissas divided bit by bit to 24 bits, the remainder
// telling the rounding.
[[gnu::noinline]] inline std::uint32_t soft_single_quotient(std::uint32_t a, std::uint32_t b) {
  if ((a << 1) == 0) return a;
  std::uint32_t n = (a & 0x7FFFFFu) | 0x800000u;
  const std::uint32_t d = (b & 0x7FFFFFu) | 0x800000u;
  std::uint32_t exponent = ((a >> 23) & 0xFFu) - ((b >> 23) & 0xFFu) + 127 - 1;
  if (n < d) {
    n <<= 1;
    --exponent;
  }
  std::uint32_t q = 0;
  for (int i = 0; i < 24; ++i) {  // n lies in [d, 2d) at first, then below 2d
    q <<= 1;
    if (n >= d) {
      n -= d;
      q |= 1;
    }
    n <<= 1;
  }
  // n is now twice the remainder.
  if (n > d || (n == d && (q & 1u) != 0)) ++q;
  return (a & 0x80000000u) | ((exponent << 23) + q);
}

// a + b for a, b and the sum normal or zero. The mantissas, leading one at
// bit 30, keep 7 bits below the float's, and the smaller one's bits shifted
// out beyond them leave a 1 in its last bit: as it is shifted by more than
// 7 only when its exponent is lower by as much, the sum then loses at most
// one bit to normalising, and the last bit still tells a remainder from a
// tie as rounding needs.
[[gnu::noinline]] inline std::uint32_t soft_single_sum(std::uint32_t a, std::uint32_t b) {
  if ((a << 1) < (b << 1)) {
    const std::uint32_t t = a;
    a = b;
    b = t;
  }
  // Zeros: x + 0 is x, 0 + 0 is -0 only when both are.
  if ((b << 1) == 0) return (a << 1) == 0 ? a & b : a;
  std::uint32_t exponent = (a >> 23) & 0xFFu;
  const std::uint32_t shift = exponent - ((b >> 23) & 0xFFu);
  std::uint32_t m = ((a & 0x7FFFFFu) | 0x800000u) << 7;
  std::uint32_t other = ((b & 0x7FFFFFu) | 0x800000u) << 7;
  if (shift >= 31) {
    other = 1;
  } else if (shift != 0) {
    other = (other >> shift) | ((other << (32 - shift)) != 0 ? 1u : 0u);
  }
  if (((a ^ b) >> 31) == 0) {
    m += other;
    if ((m >> 31) != 0) {
      m = (m >> 1) | (m & 1u);
      ++exponent;
    }
  } else {
    m -= other;
    if (m == 0) return 0;  // x - x is +0
    while ((m >> 30) == 0) {
      m <<= 1;
      --exponent;
    }
  }
  std::uint32_t mantissa = m >> 7;
  const std::uint32_t rest = m & 0x7Fu;
  if (rest > 0x40u || (rest == 0x40u && (mantissa & 1u) != 0)) ++mantissa;
  return (a & 0x80000000u) | (((exponent - 1) << 23) + mantissa);
}

// The float nearest to the int v.
inline float single_of_int(int v) {
  if constexpr (software_float) {
    return std::bit_cast<float>(soft_single(
        v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v), v < 0));
  } else {
    return static_cast<float>(v);
  }
}

// The float nearest to the unsigned v.
inline float single_of_unsigned(std::uint32_t v) {
  if constexpr (software_float) {
    return std::bit_cast<float>(soft_single(v, false));
  } else {
    return static_cast<float>(v);
  }
}

// a / b rounded, for the values soft_single_quotient takes.
inline float single_quotient(float a, float b) {
  if constexpr (software_float) {
    return std::bit_cast<float>(
        soft_single_quotient(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)));
  } else {
    return a / b;
  }
}

// a - b rounded to the nearest float (ties to even): the difference of two
// ints has at most 32 bits of magnitude, which converts in one rounding.
inline float float_difference(std::int32_t a, std::int32_t b) {
  if constexpr (software_float) {
    return std::bit_cast<float>(
        a >= b ? soft_single(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b), false)
               : soft_single(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a), true));
  }
  if (a >= b)
    return static_cast<float>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  return -static_cast<float>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

class SingleSteps {
 public:
  SingleSteps(float start, float step) : bits(std::bit_cast<std::uint32_t>(start)), s(step) {
    learn_binade();
  }

  float value() const { return std::bit_cast<float>(bits); }

  // The column of the value: truncated toward zero above -1 and below 2^31,
  // -1 for values of -1 or less and INT32_MAX from 2^31 on, which lie left
  // or right of any window. Inside one binade only the mantissa changes:
  // from 1 to 2^31 the column is the mantissa with its leading one, as the
  // top 24 of 32 bits, shifted right by the binade's amount; elsewhere the
  // shift leaves only the leading one and the bias turns it into the column.
  std::int32_t column() const {
    return static_cast<std::int32_t>((((bits << 8) | 0x80000000u) >> shift) - bias);
  }

  void step() {
    if (fast()) {
      bits += d;
      return;
    }
    add();
  }

  // n steps, 0 <= n < 2^32.
  void advance(std::int64_t n) {
    for (auto left = static_cast<std::uint32_t>(n); left != 0;) {
      if (!fast()) {
        add();
        --left;
        continue;
      }
      if (d == 0) return;
      // All the steps of d that stay inside the binade, as far as n goes.
      const bool up = static_cast<std::int32_t>(d) > 0;
      const std::uint32_t m = bits & mantissa_mask;
      std::uint32_t k = divide_32(up ? mantissa_mask - m : m - 1, up ? d : 0u - d).quotient;
      if (k > left) k = left;
      bits += k * d;
      left -= k;
    }
  }

 private:
  static constexpr std::uint32_t mantissa_mask = 0x7FFFFF;

  // Whether a step of d stays inside the binade: going up the pattern
  // bits + d, going down bits + d - 1 keeps its sign and exponent.
  bool fast() const { return ((bits + reach) ^ bits) <= mantissa_mask; }

  // One real addition, learning d from two in a row inside one binade.
  // Whether the one before stayed inside is kept in the reach: settled (d
  // once learnt from such steps, or 0, after which no addition is made
  // again), or unsettled + 1.
  void add() {
    const bool inside_before = reach != unsettled;
    std::uint32_t next;
    if constexpr (software_float) {
      next = soft_single_sum(bits, std::bit_cast<std::uint32_t>(s));
    } else {
      next = std::bit_cast<std::uint32_t>(value() + s);
    }
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    // Sign and exponent unchanged, and far from the subnormals.
    const bool inside = (next >> 23) == (bits >> 23) && exponent > 27 && exponent < 255;
    reach = inside ? unsettled + 1 : unsettled;
    if (next == bits || (inside && inside_before)) {
      d = next - bits;
      reach = static_cast<std::int32_t>(d) < 0 ? d - 1 : d;
    }
    bits = next;
    learn_binade();
  }

  // The shift and bias of column() for the binade of bits.
  void learn_binade() {
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    shift = 31;
    if (exponent < 127) {
      bias = 1;  // 0
    } else if ((bits >> 31) != 0) {
      bias = 2;  // -1
    } else if (exponent >= 127 + 31) {
      bias = 1u - INT32_MAX;
    } else {
      shift = static_cast<std::uint8_t>(127 + 31 - exponent);
      bias = 0;
    }
  }

  // Reaches that leave every binade: no step is taken as fast.
  static constexpr std::uint32_t unsettled = mantissa_mask + 1;

  std::uint32_t bits;
  float s;
  std::uint32_t d = 0;
  std::uint32_t reach = unsettled;
  std::uint32_t bias = 0;
  std::uint8_t shift = 0;
};

}  // namespace renderer_detail
