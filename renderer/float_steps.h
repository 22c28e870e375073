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

namespace renderer_detail {

// The nearest float (ties to even), from 32 bits only: a wider value is
// first shifted into 31 bits, keeping whether any shifted-out bit was set in
// the lowest bit, which lies below the rounding point; the power of two is
// then applied exactly. (The runtime's own 64-bit conversion goes through
// double on some targets.)
inline float to_float(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<float>(static_cast<std::int32_t>(v));
  std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const int shift = 33 - std::countl_zero(u);  // leaves 31 bits
  const std::uint64_t dropped = u & ((std::uint64_t{1} << shift) - 1);
  u = (u >> shift) | (dropped != 0 ? 1u : 0u);
  const float scale = std::bit_cast<float>(static_cast<std::uint32_t>(127 + shift) << 23);
  const float magnitude = static_cast<float>(static_cast<std::int32_t>(u)) * scale;
  return v < 0 ? -magnitude : magnitude;
}

class SingleSteps {
 public:
  SingleSteps(float start, float step) : bits(std::bit_cast<std::uint32_t>(start)), s(step) {
    learn_binade();
  }

  float value() const { return std::bit_cast<float>(bits); }

  // The value truncated toward zero; values beyond the int range are held
  // at its ends, which lie outside any window. Inside one binade only the
  // mantissa changes, so the shifts and the sign are worked out per binade.
  std::int32_t truncated() const {
    if (huge) return sign != 0 ? INT32_MIN : INT32_MAX;
    const std::uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const auto magnitude = static_cast<std::int32_t>((m << left_shift) >> right_shift);
    return (magnitude ^ sign) - sign;
  }

  void step() {
    if (mantissa() - fast_lo <= fast_span) {
      bits += static_cast<std::uint32_t>(d);
      return;
    }
    add();
  }

  // n steps.
  void advance(std::int64_t n) {
    while (n > 0) {
      if (settled) {
        const auto room = static_cast<std::int64_t>(steps_inside());
        const std::int64_t k = room < n ? room : n;
        bits += static_cast<std::uint32_t>(static_cast<std::int32_t>(k) * d);
        n -= k;
        if (n == 0) return;
      }
      add();
      --n;
    }
  }

 private:
  static constexpr std::int32_t mantissa_mask = 0x7FFFFF;

  std::uint32_t mantissa() const { return bits & 0x7FFFFFu; }
  // How many steps of d stay inside the binade (any number for d = 0).
  std::int32_t steps_inside() const {
    const auto m = static_cast<std::int32_t>(mantissa());
    if (d == 0) return INT32_MAX;
    if (d > 0) return (mantissa_mask - m) / d;
    return m == 0 ? 0 : (m - 1) / -d;
  }
  // One real addition, learning d from two in a row inside one binade.
  void add() {
    const auto next = std::bit_cast<std::uint32_t>(value() + s);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    // Sign and exponent unchanged, and far from the subnormals.
    const bool inside = (next >> 23) == (bits >> 23) && exponent > 27 && exponent < 255;
    if (next == bits || (inside && inside_before)) {
      d = static_cast<std::int32_t>(next - bits);
      settled = true;
    } else {
      settled = false;
    }
    inside_before = inside;
    bits = next;
    learn_binade();
  }
  // The fast step's range of mantissas (a step of d from m stays inside
  // while m + d <= the mask going up, and m + d >= 1 going down, as one
  // unsigned range test), and the truncation's shifts and sign.
  void learn_binade() {
    if (!settled || 1 - d > mantissa_mask) {
      fast_lo = ~std::uint32_t{0};  // no mantissa passes
      fast_span = 0;
    } else if (d >= 0) {
      fast_lo = 0;
      fast_span = static_cast<std::uint32_t>(mantissa_mask - d);
    } else {
      fast_lo = static_cast<std::uint32_t>(1 - d);
      fast_span = static_cast<std::uint32_t>(mantissa_mask - (1 - d));
    }
    const auto exponent = static_cast<std::int32_t>((bits >> 23) & 0xFFu);
    sign = (bits >> 31) != 0 ? -1 : 0;
    huge = exponent >= 127 + 31;
    left_shift = exponent > 150 ? exponent - 150 : 0;
    right_shift = exponent < 150 ? (150 - exponent < 31 ? 150 - exponent : 31) : 0;
  }

  std::uint32_t bits;
  float s;
  std::int32_t d = 0;
  bool inside_before = false;  // the last real addition stayed in its binade
  bool settled = false;        // d is the amount of every step in this binade
  bool huge = false;
  std::int32_t sign = 0;
  std::uint32_t fast_lo = 0;
  std::uint32_t fast_span = 0;
  std::int32_t left_shift = 0;
  std::int32_t right_shift = 0;
};

}  // namespace renderer_detail
