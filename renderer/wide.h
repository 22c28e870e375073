// A signed 128-bit integer in standard C++: two's complement in two 64-bit
// halves, with the operations the renderer's exact geometry needs. Products
// of two 64-bit values, and sums of such products, are exact; division
// truncates toward zero as for the built-in types. Nothing here divides in
// 64 bits, so 32-bit targets need no division helper from the runtime.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>

#include "renderer/config.h"

namespace renderer_detail {

// The exact product of two unsigned 32-bit values from four 16 x 16 -> 32
// bit products. Each partial sum stays below 2^32: (2^16 - 1)^2 + 2^16 - 1
// does.
[[gnu::always_inline]] constexpr std::uint64_t unsigned_product_of_halves(std::uint32_t a,
                                                                          std::uint32_t b) {
  const std::uint32_t a0 = a & 0xFFFFu, a1 = a >> 16;
  const std::uint32_t b0 = b & 0xFFFFu, b1 = b >> 16;
  const std::uint32_t low = a0 * b0;
  const std::uint32_t middle = a1 * b0 + (low >> 16);
  const std::uint32_t middle2 = a0 * b1 + (middle & 0xFFFFu);
  const std::uint32_t high = a1 * b1 + (middle >> 16) + (middle2 >> 16);
  return std::uint64_t{high} << 32 | (middle2 << 16) | (low & 0xFFFFu);
}

// The same for signed values, from their magnitudes.
[[gnu::always_inline]] constexpr std::int64_t product_of_halves(std::int32_t a, std::int32_t b) {
  const bool negative = (a < 0) != (b < 0);
  const std::uint32_t ua =
      a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
  const std::uint32_t ub =
      b < 0 ? 0u - static_cast<std::uint32_t>(b) : static_cast<std::uint32_t>(b);
  const std::uint64_t u = unsigned_product_of_halves(ua, ub);
  return negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
}

// The exact product of two 32-bit values.
[[gnu::always_inline]] constexpr std::int64_t product_32(std::int32_t a, std::int32_t b) {
  return products_from_halves ? product_of_halves(a, b) : std::int64_t{a} * b;
}

// The exact product of two unsigned 32-bit values.
[[gnu::always_inline]] constexpr std::uint64_t unsigned_product_32(std::uint32_t a,
                                                                   std::uint32_t b) {
  return products_from_halves ? unsigned_product_of_halves(a, b) : std::uint64_t{a} * b;
}

// The same, for the products outside the walks' loops: one called copy
// where products come from halves in builds for size.
[[gnu::noinline]] inline std::uint64_t called_product_of_halves(std::uint32_t a, std::uint32_t b) {
  return unsigned_product_of_halves(a, b);
}
[[gnu::always_inline]] inline std::uint64_t wide_product(std::uint32_t a, std::uint32_t b) {
  if constexpr (products_from_halves && size_optimised) return called_product_of_halves(a, b);
  return unsigned_product_32(a, b);
}

class Wide {
 public:
  constexpr Wide() = default;
  constexpr Wide(std::int64_t v)  // NOLINT: converts implicitly like a built-in integer
      : lo(static_cast<std::uint64_t>(v)), hi(v < 0 ? ~std::uint64_t{0} : 0) {}

  // The low 64 bits, as a signed value: exact when the value fits.
  explicit constexpr operator std::int64_t() const { return static_cast<std::int64_t>(lo); }

  // The exact product of two 64-bit values.
  static constexpr Wide product(std::int64_t a, std::int64_t b) {
    Wide r = unsigned_product(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
    // Two's complement correction of the unsigned product's high half.
    if (a < 0) r.hi -= static_cast<std::uint64_t>(b);
    if (b < 0) r.hi -= static_cast<std::uint64_t>(a);
    return r;
  }

  // The exact product of two unsigned 64-bit values, as an unsigned value.
  // Schoolbook on 32-bit halves, each partial product with what it carries
  // in: (2^32 - 1)^2 + 2 (2^32 - 1) < 2^64, so none overflows.
  [[gnu::always_inline]] static constexpr Wide unsigned_product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xFFFFFFFFu;
    const auto a0 = static_cast<std::uint32_t>(a);
    const auto a1 = static_cast<std::uint32_t>(a >> 32);
    const auto b0 = static_cast<std::uint32_t>(b);
    const auto b1 = static_cast<std::uint32_t>(b >> 32);
    std::uint64_t t = unsigned_product_32(a0, b0);
    const std::uint64_t word0 = t & half;
    t = unsigned_product_32(a1, b0) + (t >> 32);
    const std::uint64_t middle = t & half;
    const std::uint64_t high = t >> 32;
    t = unsigned_product_32(a0, b1) + middle;
    Wide r;
    r.lo = (t << 32) | word0;
    r.hi = unsigned_product_32(a1, b1) + high + (t >> 32);
    return r;
  }
  // The comparison of two values taken as unsigned.
  constexpr bool unsigned_less(const Wide& b) const { return hi != b.hi ? hi < b.hi : lo < b.lo; }

  friend constexpr Wide operator+(Wide a, Wide b) {
    Wide r;
    r.lo = a.lo + b.lo;
    r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
    return r;
  }
  friend constexpr Wide operator-(Wide a, Wide b) {
    Wide r;
    r.lo = a.lo - b.lo;
    r.hi = a.hi - b.hi - (a.lo < b.lo ? 1 : 0);
    return r;
  }
  friend constexpr Wide operator-(Wide a) { return Wide{} - a; }
  friend constexpr Wide operator*(Wide a, Wide b) {
    Wide r = unsigned_product(a.lo, b.lo);
    r.hi += a.hi * b.lo + a.lo * b.hi;
    return r;
  }
  friend constexpr Wide operator/(Wide a, Wide b) {
    Wide q;
    Wide r;
    divide(a, b, q, r);
    return q;
  }
  friend constexpr Wide operator%(Wide a, Wide b) {
    Wide q;
    Wide r;
    divide(a, b, q, r);
    return r;
  }
  friend constexpr Wide operator<<(Wide a, int n) {
    if (n == 0) return a;
    Wide r;
    if (n >= 64) {
      r.hi = a.lo << (n - 64);
      r.lo = 0;
    } else {
      r.hi = (a.hi << n) | (a.lo >> (64 - n));
      r.lo = a.lo << n;
    }
    return r;
  }
  constexpr Wide& operator+=(Wide b) { return *this = *this + b; }
  constexpr Wide& operator-=(Wide b) { return *this = *this - b; }

  friend constexpr bool operator==(const Wide& a, const Wide& b) = default;
  friend constexpr std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    const auto ha = static_cast<std::int64_t>(a.hi);
    const auto hb = static_cast<std::int64_t>(b.hi);
    if (ha != hb) return ha <=> hb;
    return a.lo <=> b.lo;
  }

 private:
  constexpr bool negative() const { return (hi >> 63) != 0; }
  constexpr int leading_zeros() const {
    return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
  }
  constexpr Wide shifted_right_one() const {
    Wide r;
    r.lo = (lo >> 1) | (hi << 63);
    r.hi = hi >> 1;
    return r;
  }
  // Truncating division of the magnitudes by shifting and subtracting, the
  // signs applied afterwards. b must not be 0.
  static constexpr void divide(Wide a, Wide b, Wide& q, Wide& r) {
    const bool negative_a = a.negative();
    const bool negative_q = negative_a != b.negative();
    Wide n = negative_a ? -a : a;
    Wide d = b.negative() ? -b : b;
    q = Wide{};
    if (!n.unsigned_less(d)) {
      const int shift = d.leading_zeros() - n.leading_zeros();
      d = d << shift;
      for (int i = 0; i <= shift; ++i) {
        q = q << 1;
        if (!n.unsigned_less(d)) {
          n = n - d;
          q.lo |= 1;
        }
        d = d.shifted_right_one();
      }
    }
    r = negative_a ? -n : n;
    if (negative_q) q = -q;
  }

  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
};

// A quotient and its remainder.
struct Division {
  std::uint32_t quotient;
  std::uint32_t remainder;
};

// n / d and n % d for d > 0 in 32 bits, packed as quotient | remainder << 32
// (returned in two registers): d shifted up to the quotient's top bit, then
// one subtraction a bit, so that small quotients take few steps; the
// largest, of a division by 1 (a line one row or column across), take none.
[[gnu::noinline]] inline std::uint64_t shift_subtract_division(std::uint32_t n, std::uint32_t d) {
  if (d == 1) return n;
  std::uint32_t shifted = d;
  std::uint32_t bit = 1;
  while (shifted <= (n >> 1)) {
    shifted <<= 1;
    bit <<= 1;
  }
  std::uint32_t q = 0;
  for (; bit != 0; bit >>= 1, shifted >>= 1) {
    if (n >= shifted) {
      n -= shifted;
      q |= bit;
    }
  }
  return q | std::uint64_t{n} << 32;
}
// n / d and n % d for d > 0: the core's division, or the loop above where it
// has none.
[[gnu::always_inline]] inline Division divide_32(std::uint32_t n, std::uint32_t d) {
  if constexpr (divide_in_software) {
    const std::uint64_t both = shift_subtract_division(n, d);
    return {static_cast<std::uint32_t>(both), static_cast<std::uint32_t>(both >> 32)};
  }
  return {n / d, n % d};
}

// The quotient and remainder of n / d for n < d * 2^32, so that the
// quotient holds 32 bits: in one 32-bit division when n fits there, else
// bit by bit, with no 64-bit division.
inline Division divide(std::uint64_t n, std::uint32_t d) {
  auto high = static_cast<std::uint32_t>(n >> 32);  // the remainder, below d
  auto low = static_cast<std::uint32_t>(n);         // the quotient's bits come in below
  if (high == 0) return divide_32(low, d);
  for (int i = 0; i < 32; ++i) {
    const bool carry = (high >> 31) != 0;
    high = (high << 1) | (low >> 31);
    low <<= 1;
    if (carry || high >= d) {
      high -= d;
      low |= 1;
    }
  }
  return {low, high};
}

// The largest s >= 0 with s * s <= v, digit by digit: shifts, additions
// and comparisons only.
template <class Unsigned>
Unsigned isqrt_digits(Unsigned v) {
  Unsigned root = 0;
  Unsigned bit = Unsigned{1} << (sizeof(Unsigned) * 8 - 2);
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The largest s >= 0 with s * s <= v, for 0 <= v < 2^63.
inline std::int64_t isqrt(std::int64_t v) {
  if (v <= INT32_MAX) return isqrt_digits(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(isqrt_digits(static_cast<std::uint64_t>(v)));
}

// v cut to the int range. Rows and columns beyond it lie outside every
// buffer, as the range's ends do, so a run cut there covers the same pixels.
inline int clamp_to_int(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace renderer_detail
