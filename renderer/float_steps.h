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

// a - b rounded to the nearest float (ties to even): the difference of two
// ints has at most 32 bits of magnitude, which converts in one rounding.
inline float float_difference(std::int32_t a, std::int32_t b) {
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
      std::uint32_t k = (up ? mantissa_mask - m : m - 1) / (up ? d : 0u - d);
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
    const auto next = std::bit_cast<std::uint32_t>(value() + s);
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
