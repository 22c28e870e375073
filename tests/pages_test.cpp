// Paged drawing: the same calls drawn into every page of a display, one
// band of rows at a time, give the pixels of one draw into a full buffer;
// the pages' renderers keep to their buffers, whatever their arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "renderer/font.h"
#include "renderer/pages.h"
#include "testing/calls.h"
#include "testing/operations.h"
#include "testing/workloads.h"
#include "tests/test_fonts.h"

namespace {

using Draw = std::function<void(LowLevelRenderer&)>;

constexpr std::uint8_t guard = 0xA5;
constexpr std::size_t guard_size = 32;

bool bit_of(const std::uint8_t* bytes, std::uint64_t p) {
  return ((bytes[p / 8] >> (7 - p % 8)) & 1) != 0;
}
void put_bit(std::uint8_t* bytes, std::uint64_t p, bool on) {
  const auto mask = static_cast<std::uint8_t>(0x80u >> (p % 8));
  bytes[p / 8] = static_cast<std::uint8_t>(on ? bytes[p / 8] | mask : bytes[p / 8] & ~mask);
}

std::size_t bytes_for(int width, int rows) { return mono::page_bytes(width, rows); }

// A buffer followed by a guard.
struct Guarded {
  explicit Guarded(std::size_t size) : size(size), storage(size + guard_size, guard) {}
  std::uint8_t* data() { return storage.data(); }
  bool guard_intact() const {
    for (std::size_t i = size; i < storage.size(); ++i) {
      if (storage[i] != guard) return false;
    }
    return true;
  }
  std::size_t size;
  std::vector<std::uint8_t> storage;
};

// Where a paged draw first differs from the full one, or "" when it does
// not. Each page starts as its rows of `start`: where it begins on a byte
// of the full buffer, as a copy of the full buffer's bytes from there (so
// its bits past the display's last pixel are the full buffer's too), else
// with those rows' pixels moved to its bit 0. Its pixels must be the full
// draw's, its bytes the full buffer's where it begins and ends on a byte of
// it, and its guard intact.
std::string paged_difference(int width, int height, const std::vector<std::uint8_t>& start,
                             int rows, const Draw& draw) {
  std::vector<std::uint8_t> full = start;
  LowLevelRenderer whole(full.data(), width, height);
  draw(whole);
  const auto w = static_cast<std::size_t>(width);
  for (int first = 0; first < height; first += rows) {
    const int n = std::min(rows, height - first);
    const std::size_t from = static_cast<std::size_t>(first) * w;
    const std::size_t count = static_cast<std::size_t>(n) * w;
    Guarded page(bytes_for(width, n));
    std::memset(page.data(), 0, page.size);
    const bool aligned = from % 8 == 0;
    if (aligned) {
      std::memcpy(page.data(), start.data() + from / 8,
                  std::min(page.size, start.size() - from / 8));
    } else {
      for (std::size_t i = 0; i < count; ++i)
        put_bit(page.data(), i, bit_of(start.data(), from + i));
    }
    LowLevelRenderer renderer(page.data(), width, height, first, n);
    draw(renderer);
    const std::string where =
        "page of rows " + std::to_string(first) + " .. " + std::to_string(first + n - 1) + ": ";
    if (!page.guard_intact()) return where + "its guard changed";
    for (std::size_t i = 0; i < count; ++i) {
      if (bit_of(page.data(), i) != bit_of(full.data(), from + i)) {
        return where + "pixel (" + std::to_string((from + i) % w) + ", " +
               std::to_string((from + i) / w) + ") differs";
      }
    }
    if (aligned && ((from + count) % 8 == 0 || first + n == height) &&
        std::memcmp(page.data(), full.data() + from / 8, page.size) != 0) {
      return where + "its bytes differ from the full buffer's";
    }
  }
  return "";
}

// A busy picture to draw over.
std::vector<std::uint8_t> patterned(int width, int height) {
  std::vector<std::uint8_t> bytes(bytes_for(width, height));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

struct Size {
  int width, height;
};
const int page_heights[] = {1, 7, 8, 64};

TEST(Pages, every_operation_drawn_in_pages_equals_the_full_draw) {
  const Size sizes[] = {{37, 29}, {400, 300}, {16, 29}};
  struct Clip {
    int x, y, w, h;
  };
  const Clip clips[] = {{0, 0, 0, 0}, {5, 4, 20, 15}, {-3, 6, 30, 1}, {10, -50, 20, 100}};
  for (const Size size : sizes) {
    const std::vector<std::uint8_t> start = patterned(size.width, size.height);
    for (const Operation& op : all_operations()) {
      for (const bool color : {true, false}) {
        for (const Clip& c : clips) {
          const bool clipped = c.w != 0;
          const Draw draw = [&](LowLevelRenderer& r) {
            if (clipped) r.set_clip_rect(c.x, c.y, c.w, c.h);
            op.draw(r, color);
          };
          for (const int rows : page_heights) {
            EXPECT_EQ(paged_difference(size.width, size.height, start, rows, draw), "")
                << op.name << " in colour " << color << (clipped ? " with a clip rectangle" : "")
                << ", " << size.width << " x " << size.height << " in pages of " << rows;
          }
        }
      }
    }
  }
}

TEST(Pages, the_standard_workloads_drawn_in_pages_equal_the_full_draw) {
  using namespace workloads;
  const std::pair<const char*, Draw> loads[] = {
      {"W4 lines",
       [](LowLevelRenderer& r) {
         for (const Quad& q : lines()) r.draw_line(q.a, q.b, q.c, q.d, true);
       }},
      {"W5 rectangles",
       [](LowLevelRenderer& r) {
         for (const Quad& q : rectangles()) r.draw_rectangle(q.a, q.b, q.c, q.d, true);
       }},
      {"W6 filled rectangles",
       [](LowLevelRenderer& r) {
         for (const Quad& q : filled_rectangles())
           r.draw_filled_rectangle(q.a, q.b, q.c, q.d, false);
       }},
      {"W7 circles",
       [](LowLevelRenderer& r) {
         for (const Circle& c : circles(7)) r.draw_circle(c.cx, c.cy, c.r, false);
       }},
      {"W8 filled circles",
       [](LowLevelRenderer& r) {
         for (const Circle& c : circles(8)) r.draw_filled_circle(c.cx, c.cy, c.r, true);
       }},
      {"W9 filled triangles",
       [](LowLevelRenderer& r) {
         for (const Triangle& t : triangles())
           r.draw_filled_triangle(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, true);
       }},
      {"W10 text",
       [](LowLevelRenderer& r) {
         for (int i = 0; i < 2000; ++i)
           r.draw_char_vcol((i % 66) * 6, (i / 66) * 8, static_cast<char>(32 + i % 95));
       }},
      {"W13 rounded rectangles",
       [](LowLevelRenderer& r) {
         for (const RoundedRectangle& q : rounded_rectangles())
           r.draw_rounded_rectangle(q.x, q.y, q.w, q.h, q.r, true);
       }},
  };
  const std::vector<std::uint8_t> start = patterned(width, height);
  for (const auto& [name, draw] : loads) {
    for (const int rows : {7, 8, 64}) {
      EXPECT_EQ(paged_difference(width, height, start, rows, draw), "")
          << name << " in pages of " << rows;
    }
  }
}

// The random sequences of every operation that the differential test draws
// (clip rectangles, fonts, clear_buffer and invert_buffer among them).
TEST(Pages, random_sequences_drawn_in_pages_equal_the_full_draw) {
  const Size sizes[] = {{400, 300}, {37, 29}, {13, 7}, {3, 40}, {10, 3}, {1, 1}, {64, 5}, {61, 17}};
  int failures = 0;
  for (int seed = 1; seed <= 1500 && failures < 3; ++seed) {
    calls::Random random(static_cast<std::uint64_t>(seed));
    const Size size = sizes[static_cast<std::size_t>(seed) % std::size(sizes)];
    std::vector<std::uint8_t> start(bytes_for(size.width, size.height));
    for (auto& byte : start)
      byte = random.chance(50) ? 0 : static_cast<std::uint8_t>(random.next());
    std::vector<calls::Call> sequence;
    for (int i = random.range(1, 24); i > 0; --i) {
      sequence.push_back(calls::random_call(random, size.width, size.height));
    }
    const Draw draw = [&sequence](LowLevelRenderer& r) {
      for (const calls::Call& call : sequence) calls::apply(call, r);
    };
    for (const int rows : page_heights) {
      const std::string difference = paged_difference(size.width, size.height, start, rows, draw);
      if (difference.empty()) continue;
      ++failures;
      std::string listing;
      for (const calls::Call& call : sequence) listing += "  " + calls::describe(call) + "\n";
      ADD_FAILURE() << "seed " << seed << ", " << size.width << " x " << size.height
                    << " in pages of " << rows << ": " << difference << "\n"
                    << listing;
    }
  }
}

// Pages of every kind, valid or not, keep to their buffers: each drawing
// changes only the page's rows that are display rows, each as a full draw
// over the same picture has it; clear_buffer and invert_buffer change all
// the page's rows and nothing past them; an empty page changes nothing.
TEST(Pages, a_page_draws_only_its_display_rows_and_clears_only_its_buffer) {
  constexpr int width = 37;
  constexpr int height = 29;
  struct Case {
    int first_row, rows;
  };
  const Case cases[] = {
      {0, 29},
      {0, 8},
      {8, 7},
      {24, 5},
      {28, 1},
      {25, 10},
      {-5, 10},
      {-3, 40},
      {-10, 5},
      {29, 4},
      {300, 8},
      {INT_MAX, 8},
      {INT_MIN, 8},
      {0, INT_MAX},
      {20, INT_MAX},
      {INT_MAX, 1},
      {5, 0},
      {5, -3},
      {INT_MAX, INT_MAX},
      {INT_MIN, INT_MAX},
      {INT_MIN, INT_MIN},
  };
  // Every operation of the table in both colours, and lines whose last
  // runs end in each column of the last byte of the last row, where a run's
  // second byte is written only within the rows drawing reaches.
  std::vector<Draw> draws;
  for (const Operation& op : all_operations()) {
    for (const bool color : {true, false}) {
      draws.push_back([&op, color](LowLevelRenderer& r) { op.draw(r, color); });
    }
  }
  for (int k = 2; k < 12; ++k) {
    for (int end = width - 8; end < width; ++end) {
      draws.push_back(
          [k, end](LowLevelRenderer& r) { r.draw_line(0, height - k, end, height - 1, true); });
    }
  }
  const std::vector<std::uint8_t> start = patterned(width, height);
  // The rows that the test gives a page at most; larger pages are drawn
  // into, but not cleared or inverted, which would cover all their rows.
  constexpr int most_rows = 64;
  for (const Case c : cases) {
    SCOPED_TRACE("page of " + std::to_string(c.rows) + " rows from row " +
                 std::to_string(c.first_row));
    const int held = std::min(std::max(c.rows, 0), most_rows);
    const auto w = std::uint64_t{width};
    // Page row k is display row first_row + k.
    const auto display_bit = [&](int k, int x) -> std::int64_t {
      const std::int64_t y = std::int64_t{c.first_row} + k;
      return y >= 0 && y < height ? y * width + x : -1;
    };
    Guarded page(bytes_for(width, held));
    for (const Draw& draw : draws) {
      std::vector<std::uint8_t> full = start;
      LowLevelRenderer whole(full.data(), width, height);
      draw(whole);
      for (int k = 0; k < held; ++k) {
        for (int x = 0; x < width; ++x) {
          const std::int64_t d = display_bit(k, x);
          put_bit(page.data(), std::uint64_t(k) * w + std::uint64_t(x),
                  d >= 0 ? bit_of(start.data(), std::uint64_t(d)) : (k * 5 + x * 3) % 7 < 3);
        }
      }
      const std::vector<std::uint8_t> before(page.data(), page.data() + page.size);
      LowLevelRenderer renderer(page.data(), width, height, c.first_row, c.rows);
      draw(renderer);
      ASSERT_TRUE(page.guard_intact());
      for (int k = 0; k < held; ++k) {
        for (int x = 0; x < width; ++x) {
          const std::uint64_t p = std::uint64_t(k) * w + std::uint64_t(x);
          const std::int64_t d = display_bit(k, x);
          const bool want =
              d >= 0 ? bit_of(full.data(), std::uint64_t(d)) : bit_of(before.data(), p);
          ASSERT_EQ(bit_of(page.data(), p), want) << "page row " << k << ", column " << x;
        }
      }
    }
    if (c.rows > most_rows) continue;
    LowLevelRenderer renderer(page.data(), width, height, c.first_row, c.rows);
    renderer.set_clip_rect(2, 2, 3, 3);  // which they do not heed
    const std::vector<std::uint8_t> drawn(page.data(), page.data() + page.size);
    renderer.invert_buffer();
    for (std::size_t i = 0; i < page.size; ++i) {
      ASSERT_EQ(page.data()[i], static_cast<std::uint8_t>(~drawn[i])) << "byte " << i;
    }
    ASSERT_TRUE(page.guard_intact());
    renderer.clear_buffer();
    for (std::size_t i = 0; i < page.size; ++i) ASSERT_EQ(page.data()[i], 0) << "byte " << i;
    ASSERT_TRUE(page.guard_intact());
  }
}

// A display too large for any buffer, 2^20 x 8192 pixels (2^33 bits): a
// page across its row 4096, where bit indices pass 2^32, draws what a full
// buffer of those rows alone draws of the same shapes moved up to it.
TEST(Pages, a_page_of_a_display_beyond_2_to_the_32_bits_draws_its_rows) {
  constexpr int wide = 1 << 20;
  constexpr int first = 4090;
  constexpr int rows = 12;
  const auto draw = [](LowLevelRenderer& r, int dy) {
    r.draw_line(10, dy - 20, 40, dy + 30, true);
    r.draw_line(0, dy + 6, wide - 1, dy + 6, true);
    r.draw_filled_rectangle(100, dy + 2, 50, 8, true);
    r.draw_circle(300, dy + 6, 9, true);
    r.draw_filled_circle(400, dy + 6, 7, true);
    r.draw_ellipse(wide - 20, dy + 5, 30, 4, true);
    r.draw_filled_ellipse(500, dy + 6, 9, 5, true);
    r.draw_arc(700, dy + 6, 8, 10, 200, true);
    r.draw_filled_triangle(600, dy - 3, 640, dy + 15, 580, dy + 15, true);
    r.draw_bitmap(reinterpret_cast<const std::uint8_t*>("pattern of bits!"), 800, dy + 3, 16, 8,
                  false);
    r.draw_string(900, dy + 2, "reach", 1);
    r.draw_string_scaled(1000, dy - 4, "R", 3);
    mono::draw_text(r, 1100, dy + 9, "reach", test_fonts::sans);
  };
  std::vector<std::uint8_t> page(bytes_for(wide, rows));
  LowLevelRenderer paged(page.data(), wide, 8192, first, rows);
  draw(paged, 4096);
  std::vector<std::uint8_t> moved(bytes_for(wide, rows));
  LowLevelRenderer alone(moved.data(), wide, rows);
  draw(alone, 4096 - first);
  EXPECT_TRUE(page == moved);
  EXPECT_NE(std::count(page.begin(), page.end(), 0), static_cast<std::ptrdiff_t>(page.size()));
}

TEST(Pages, for_each_page_clears_draws_and_sends_every_page_in_order) {
  constexpr int width = 37;
  constexpr int height = 29;
  std::vector<std::uint8_t> full(bytes_for(width, height));
  LowLevelRenderer whole(full.data(), width, height);
  const auto draw_all = [](LowLevelRenderer& r) {
    for (const Operation& op : all_operations()) op.draw(r, true);
  };
  draw_all(whole);
  for (const int rows : {1, 7, 8, 29, 64}) {
    SCOPED_TRACE("pages of " + std::to_string(rows) + " rows");
    Guarded buffer(mono::page_bytes(width, rows));
    std::memset(buffer.data(), 0xFF, buffer.size);
    std::vector<std::pair<int, int>> sent;
    std::vector<bool> picture;
    int drawn = 0;
    mono::for_each_page(
        buffer.data(), width, height, rows,
        [&](LowLevelRenderer& r) {
          ++drawn;
          // The page's bytes, those of a shorter last page too, are clear.
          const int first_row = static_cast<int>(picture.size() / width);
          const std::size_t size = mono::page_bytes(width, std::min(rows, height - first_row));
          for (std::size_t i = 0; i < size; ++i) EXPECT_EQ(buffer.data()[i], 0) << "byte " << i;
          draw_all(r);
        },
        [&](LowLevelRenderer&, int first_row, int page_rows) {
          sent.emplace_back(first_row, page_rows);
          for (std::uint64_t i = 0; i < std::uint64_t(width) * std::uint64_t(page_rows); ++i)
            picture.push_back(bit_of(buffer.data(), i));
          std::memset(buffer.data(), 0xFF, buffer.size);  // the panel's turn
        });
    EXPECT_TRUE(buffer.guard_intact());
    std::vector<std::pair<int, int>> expected;
    for (int first = 0; first < height; first += rows) {
      expected.emplace_back(first, std::min(rows, height - first));
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(drawn, static_cast<int>(expected.size()));
    ASSERT_EQ(picture.size(), std::size_t{width * height});
    for (std::size_t i = 0; i < picture.size(); ++i) {
      ASSERT_EQ(picture[i], bit_of(full.data(), i)) << "pixel " << i;
    }
  }
}

TEST(Pages, for_each_page_does_nothing_without_a_buffer_or_positive_sizes) {
  std::uint8_t buffer[8] = {};
  struct Case {
    std::uint8_t* buffer;
    int width, height, rows;
  };
  const Case cases[] = {{nullptr, 8, 8, 1}, {buffer, 0, 8, 1},      {buffer, 8, 0, 1},
                        {buffer, 8, 8, 0},  {buffer, -8, 8, 1},     {buffer, 8, INT_MIN, 1},
                        {buffer, 8, 8, -1}, {buffer, 8, 8, INT_MIN}};
  for (const Case c : cases) {
    int calls = 0;
    mono::for_each_page(
        c.buffer, c.width, c.height, c.rows, [&](LowLevelRenderer&) { ++calls; },
        [&](LowLevelRenderer&, int, int) { ++calls; });
    EXPECT_EQ(calls, 0) << c.width << " x " << c.height << " in pages of " << c.rows;
  }
  EXPECT_EQ(mono::page_bytes(400, 8), 400u);
  EXPECT_EQ(mono::page_bytes(37, 7), 33u);
  // Past what size_t holds (on a 32-bit host), the most it holds.
  const std::uint64_t most = (std::uint64_t{INT_MAX} * INT_MAX + 7) / 8;
  EXPECT_EQ(mono::page_bytes(INT_MAX, INT_MAX),
            most > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(most));
  EXPECT_EQ(mono::page_bytes(-1, 8), 0u);
}

}  // namespace
