// The writers of bits into bytes, which test nothing themselves: over every
// run of a small buffer, each changes exactly the bits it is given and no
// byte outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/bits.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer's bits first .. last set or cleared, one by one.
Bytes with_bits(Bytes bytes, std::uint32_t first, std::uint32_t last, bool color) {
  for (std::uint32_t p = first; p <= last; ++p) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (p & 7));
    bytes[p >> 3] = static_cast<std::uint8_t>(color ? bytes[p >> 3] | mask : bytes[p >> 3] & ~mask);
  }
  return bytes;
}

constexpr std::uint8_t patterns[] = {0x00, 0xFF, 0xA5};
constexpr std::uint32_t bits = 12 * 8;

TEST(Bits, row_writers_change_exactly_the_bits_of_their_run) {
  for (const std::uint8_t pattern : patterns) {
    for (const bool color : {true, false}) {
      for (std::uint32_t first = 0; first < bits; ++first) {
        for (std::uint32_t last = first; last < bits; ++last) {
          const Bytes start(12, pattern);
          const Bytes want = with_bits(start, first, last, color);
          Bytes got = start;
          renderer_detail::write_bits(got.data(), first, last, color);
          ASSERT_EQ(got, want) << "write_bits " << first << " .. " << last << " color " << color;
          got = start;
          renderer_detail::write_row(got.data(), first, last, color);
          ASSERT_EQ(got, want) << "write_row " << first << " .. " << last << " color " << color;
          got = start;
          renderer_detail::write_run(got.data(), first, last - first + 1, color);
          ASSERT_EQ(got, want) << "write_run " << first << " .. " << last << " color " << color;
        }
      }
    }
  }
}

// Every count of whole bytes up to past the device's limit of words, with
// the limits of both builds.
TEST(Bits, whole_bytes_are_filled_exactly_in_words_or_by_memset) {
  for (const bool color : {true, false}) {
    for (std::uint32_t at = 0; at < 8; ++at) {
      for (std::uint32_t n = 0; n <= 80; ++n) {
        const Bytes start(96, 0x5A);
        Bytes want = start;
        std::memset(want.data() + at, color ? 0xFF : 0x00, n);
        Bytes got = start;
        renderer_detail::fill_bytes<64>(got.data() + at, n, color);
        ASSERT_EQ(got, want) << "words: " << n << " bytes at " << at << " color " << color;
        got = start;
        renderer_detail::fill_bytes<0>(got.data() + at, n, color);
        ASSERT_EQ(got, want) << "memset: " << n << " bytes at " << at << " color " << color;
      }
    }
  }
}

// Two rows 5 bytes apart in a buffer of 16, the runs that the circles'
// aligned painter writes: within the 16 bits from the first's byte as
// words, longer ones byte by byte; and 32-bit masks of both rows.
TEST(Bits, row_pairs_change_exactly_their_bits_in_both_rows) {
  constexpr std::uint32_t row = 5 * 8;
  for (const std::uint8_t pattern : patterns) {
    for (const bool color : {true, false}) {
      for (std::uint32_t first = 0; first < row - 16; ++first) {
        for (std::uint32_t last = first; last < row; ++last) {
          const Bytes start(16, pattern);
          const Bytes want = with_bits(with_bits(start, first, last, color), first + 2 * row,
                                       last + 2 * row, color);
          Bytes got = start;
          renderer_detail::write_row_pair(got.data(), first, last, 0, 10, color);
          ASSERT_EQ(got, want) << first << " .. " << last << " color " << color;
        }
      }
      for (std::uint32_t a = 0; a < 32; ++a) {
        for (std::uint32_t b = a; b < 32; ++b) {
          const Bytes start(16, pattern);
          const Bytes want = with_bits(with_bits(start, 8 + a, 8 + b, color), 8 + a + 2 * row,
                                       8 + b + 2 * row, color);
          Bytes got = start;
          renderer_detail::write_row_pair_32(got.data() + 1, renderer_detail::bits_32(a, b), 0, 10,
                                             color);
          ASSERT_EQ(got, want) << "bits " << a << " .. " << b << " color " << color;
        }
      }
    }
  }
}

// Columns and blocks in buffers whose rows do and do not start on a byte.
TEST(Bits, columns_and_blocks_change_exactly_their_pixels) {
  for (const std::uint32_t stride : {24u, 21u, 64u}) {
    for (const bool color : {true, false}) {
      for (std::uint32_t x = 0; x < stride; x += 3) {
        // Runs within a byte, across bytes, and to the row's end (whole rows
        // from x = 0).
        for (const std::uint32_t extra : {0u, 1u, 5u, 9u, 17u, 40u, stride - 1 - x}) {
          if (x + extra >= stride) continue;
          for (std::uint32_t rows = 1; rows <= 4; ++rows) {
            const Bytes start((stride * 6 + 7) / 8, 0xA5);
            Bytes want = start;
            for (std::uint32_t j = 0; j < rows; ++j) {
              want = with_bits(want, (1 + j) * stride + x, (1 + j) * stride + x + extra, color);
            }
            Bytes got = start;
            renderer_detail::write_block(got.data(), stride, stride + x, extra, rows, color);
            ASSERT_EQ(got, want) << "block at " << x << " + " << extra << ", " << rows
                                 << " rows of " << stride << " color " << color;
            want = start;
            for (std::uint32_t j = 0; j < rows; ++j) {
              want = with_bits(want, (1 + j) * stride + x, (1 + j) * stride + x, color);
            }
            got = start;
            renderer_detail::write_column(got.data(), stride, stride + x, rows, color);
            ASSERT_EQ(got, want) << "column at " << x << ", " << rows << " rows of " << stride
                                 << " color " << color;
          }
        }
      }
    }
  }
}

}  // namespace
