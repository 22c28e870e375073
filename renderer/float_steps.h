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
  SingleSteps(float start, float step) : bits(std::bit_cast<std::uint32_t>(start)), s(step) {}

  float value() const { return std::bit_cast<float>(bits); }

  // The value truncated toward zero; values beyond the int range are held
  // at its ends, which lie outside any window.
  std::int32_t truncated() const {
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    if (exponent < 127) return 0;
    const bool negative = (bits >> 31) != 0;
    if (exponent >= 127 + 31) return negative ? INT32_MIN : INT32_MAX;
    const std::uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const std::uint32_t magnitude = exponent >= 150 ? m << (exponent - 150) : m >> (150 - exponent);
    return negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
  }

  void step() {
    if (settled && fits(1)) {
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

  std::int32_t mantissa() const { return static_cast<std::int32_t>(bits & 0x7FFFFFu); }
  // Whether k further steps of d stay inside the binade.
  bool fits(std::int32_t k) const {
    const std::int32_t m = mantissa() + k * d;
    return d >= 0 ? m <= mantissa_mask : m >= 1;
  }
  // How many steps of d stay inside the binade (any number for d = 0).
  std::int32_t steps_inside() const {
    if (d == 0) return INT32_MAX;
    if (d > 0) return (mantissa_mask - mantissa()) / d;
    return mantissa() == 0 ? 0 : (mantissa() - 1) / -d;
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
  }

  std::uint32_t bits;
  float s;
  std::int32_t d = 0;
  bool inside_before = false;  // the last real addition stayed in its binade
  bool settled = false;        // d is the amount of every step in this binade
};

}  // namespace renderer_detail
