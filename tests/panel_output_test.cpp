// The panel orders against little models of the controllers' RAM. Each
// model takes the byte stream the way its controller's RAM addressing does
// (after the window a driver would set for the rectangle) and makes a
// picture of that RAM: '#' ink, '.' ground, '-' where nothing was written.
#include "renderer/panel_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using mono::panel::Layout;
using mono::panel::Order;
using mono::panel::Rotation;

using Picture = std::vector<std::string>;

constexpr Order orders[] = {Order::rows, Order::pages, Order::memory_lcd};
constexpr Rotation rotations[] = {Rotation::none, Rotation::clockwise_90, Rotation::half_turn,
                                  Rotation::clockwise_270};

std::string name_of(Layout layout) {
  static const char* const order_names[] = {"rows", "pages", "memory_lcd"};
  static const char* const rotation_names[] = {"none", "clockwise_90", "half_turn",
                                               "clockwise_270"};
  return std::string(order_names[static_cast<int>(layout.order)]) + " " +
         rotation_names[static_cast<int>(layout.rotation)] +
         (layout.ink_is_one ? " ink 1" : " ink 0");
}

std::string joined(const Picture& picture) {
  std::string text = "\n";
  for (const std::string& row : picture) text += row + "\n";
  return text;
}

struct Rect {
  int x, y, w, h;
};

// The display: 11 x 6, so that neither its rows nor its columns are whole
// bytes, and no turn of it looks like another.
const Picture display = {
    "#.##......#",  //
    "#...#....##",  //
    "###..#...#.",  //
    "#.....#..#.",  //
    "#......####",  //
    "..#.......#",  //
};

// It on the panel, turned by each rotation in turn.
const Picture turned_display[] = {
    display,
    {
        ".#####",  //
        "...#..",  //
        "#..#.#",  //
        ".....#",  //
        "....#.",  //
        "...#..",  //
        "..#...",  //
        ".#....",  //
        ".#....",  //
        ".####.",  //
        "##..##",  //
    },
    {
        "#.......#..",  //
        "####......#",  //
        ".#..#.....#",  //
        ".#...#..###",  //
        "##....#...#",  //
        "#......##.#",  //
    },
    {
        "##..##",  //
        ".####.",  //
        "....#.",  //
        "....#.",  //
        "...#..",  //
        "..#...",  //
        ".#....",  //
        "#.....",  //
        "#.#..#",  //
        "..#...",  //
        "#####.",  //
    },
};

int width_of(const Picture& p) { return static_cast<int>(p[0].size()); }
int height_of(const Picture& p) { return static_cast<int>(p.size()); }

// The frame buffer of a picture: bits run on from row to row, the most
// significant first; a set bit is ink.
std::vector<std::uint8_t> frame_of(const Picture& p) {
  const int w = width_of(p), h = height_of(p);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((w * h + 7) / 8));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '#') continue;
      const int bit = y * w + x;
      bytes[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    }
  }
  return bytes;
}

struct Point {
  int u, v;
};

// Display pixel (x, y) of a width x height display on the panel.
Point on_panel(int width, int height, Rotation rotation, int x, int y) {
  switch (rotation) {
    case Rotation::clockwise_90:
      return {height - 1 - y, x};
    case Rotation::half_turn:
      return {width - 1 - x, height - 1 - y};
    case Rotation::clockwise_270:
      return {y, width - 1 - x};
    default:
      return {x, y};
  }
}

bool sideways(Rotation r) { return r == Rotation::clockwise_90 || r == Rotation::clockwise_270; }

Picture turned(const Picture& p, Rotation rotation) {
  const int w = width_of(p), h = height_of(p);
  Picture panel(static_cast<std::size_t>(sideways(rotation) ? w : h),
                std::string(static_cast<std::size_t>(sideways(rotation) ? h : w), '?'));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Point q = on_panel(w, h, rotation, x, y);
      panel[static_cast<std::size_t>(q.v)][static_cast<std::size_t>(q.u)] =
          p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    }
  }
  return panel;
}

// Columns u0 .. u1 - 1 and rows v0 .. v1 - 1.
struct Box {
  int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool empty() const { return u0 >= u1 || v0 >= v1; }
};

// The rectangle's pixels on the panel: the bounds of its two corners there.
Box panel_box(int width, int height, Rotation rotation, Rect r) {
  const long long x0 = std::max<long long>(r.x, 0);
  const long long y0 = std::max<long long>(r.y, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.w, width);
  const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.h, height);
  if (x0 >= x1 || y0 >= y1) return {};
  const Point a = on_panel(width, height, rotation, static_cast<int>(x0), static_cast<int>(y0));
  const Point b =
      on_panel(width, height, rotation, static_cast<int>(x1 - 1), static_cast<int>(y1 - 1));
  return {std::min(a.u, b.u), std::min(a.v, b.v), std::max(a.u, b.u) + 1, std::max(a.v, b.v) + 1};
}

char decoded(unsigned bit, bool ink_is_one) { return (bit != 0) == ink_is_one ? '#' : '.'; }

// The controllers' RAM. Rows of whole bytes for e-paper and memory LCDs,
// whole pages for the page-addressed ones; `error` says what a controller
// would not have taken.
struct Ram {
  Picture cells;
  std::string error;
};

int rounded_up(int n) { return (n + 7) / 8 * 8; }

Ram blank_ram(Order order, int panel_width, int panel_height) {
  const int w = order == Order::pages ? panel_width : rounded_up(panel_width);
  const int h = order == Order::pages ? rounded_up(panel_height) : panel_height;
  return {Picture(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '-')), ""};
}

void set(Ram& ram, int u, int v, char c) {
  ram.cells[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)] = c;
}

// An e-paper controller: the driver sets a window of byte columns
// xb0 .. xb1 - 1 and rows y0 .. y1 - 1; each data byte goes to the window's
// next byte, left to right and then down, its most significant bit the
// leftmost pixel.
void take_rows(Ram& ram, int xb0, int xb1, int y0, int y1, const std::vector<std::uint8_t>& bytes,
               bool ink_is_one) {
  std::size_t i = 0;
  for (int y = y0; y < y1; ++y) {
    for (int xb = xb0; xb < xb1; ++xb) {
      if (i == bytes.size()) {
        ram.error = "fewer bytes than the window holds";
        return;
      }
      const unsigned byte = bytes[i++];
      for (int k = 0; k < 8; ++k) set(ram, 8 * xb + k, y, decoded(byte >> (7 - k) & 1, ink_is_one));
    }
  }
  if (i != bytes.size()) ram.error = "more bytes than the window holds";
}

// A page-addressed controller in horizontal addressing: the driver sets
// columns c0 .. c1 - 1 and pages p0 .. p1 - 1; each data byte goes to the
// next column of the page, then to the next page from c0, bit k the pixel
// of the page's row k.
void take_pages(Ram& ram, int c0, int c1, int p0, int p1, const std::vector<std::uint8_t>& bytes,
                bool ink_is_one) {
  std::size_t i = 0;
  for (int page = p0; page < p1; ++page) {
    for (int c = c0; c < c1; ++c) {
      if (i == bytes.size()) {
        ram.error = "fewer bytes than the window holds";
        return;
      }
      const unsigned byte = bytes[i++];
      for (int k = 0; k < 8; ++k) set(ram, c, 8 * page + k, decoded(byte >> k & 1, ink_is_one));
    }
  }
  if (i != bytes.size()) ram.error = "more bytes than the window holds";
}

// A memory LCD: each line is its number (1 the top row), its bytes with bit
// 0 the leftmost pixel, and a 0x00 byte. Lines must come top to bottom.
void take_lines(Ram& ram, const std::vector<std::uint8_t>& bytes, bool ink_is_one) {
  const int w = width_of(ram.cells), h = height_of(ram.cells);
  const std::size_t line_bytes = static_cast<std::size_t>(w / 8) + 2;
  int previous = 0;
  for (std::size_t i = 0; i < bytes.size(); i += line_bytes) {
    const int line = bytes[i];
    if (line <= previous || line > h || i + line_bytes > bytes.size()) {
      ram.error = "line " + std::to_string(line) + " after line " + std::to_string(previous) +
                  ", " + std::to_string(bytes.size() - i) + " bytes left";
      return;
    }
    for (int u = 0; u < w; ++u) {
      set(ram, u, line - 1,
          decoded(bytes[i + 1 + static_cast<std::size_t>(u / 8)] >> (u % 8) & 1, ink_is_one));
    }
    if (bytes[i + line_bytes - 1] != 0) ram.error = "no 0x00 after line " + std::to_string(line);
    previous = line;
  }
}

// The RAM after a driver set the window for the rectangle and sent the
// stream; also checks that every call of the sink had 1 to chunk_bytes
// bytes.
Ram ram_after(const std::vector<std::uint8_t>& frame, int width, int height, Layout layout,
              Rect r) {
  std::vector<std::uint8_t> bytes;
  int bad_calls = 0;
  mono::panel::stream(frame.data(), width, height, layout, r.x, r.y, r.w, r.h,
                      [&](const std::uint8_t* data, std::size_t count) {
                        if (count == 0 || count > mono::panel::chunk_bytes) ++bad_calls;
                        bytes.insert(bytes.end(), data, data + count);
                      });
  const bool side = sideways(layout.rotation);
  Ram ram = blank_ram(layout.order, side ? height : width, side ? width : height);
  const Box box = panel_box(width, height, layout.rotation, r);
  if (box.empty()) {
    if (!bytes.empty()) ram.error = "bytes for a rectangle off the display";
  } else if (layout.order == Order::rows) {
    take_rows(ram, box.u0 / 8, (box.u1 + 7) / 8, box.v0, box.v1, bytes, layout.ink_is_one);
  } else if (layout.order == Order::pages) {
    take_pages(ram, box.u0, box.u1, box.v0 / 8, (box.v1 + 7) / 8, bytes, layout.ink_is_one);
  } else {
    take_lines(ram, bytes, layout.ink_is_one);
  }
  if (bad_calls != 0) ram.error += " " + std::to_string(bad_calls) + " calls of a bad size";
  return ram;
}

// The RAM expected after the stream: untouched but for the rectangle
// widened to the order's unit, which shows the panel picture and ground
// past its edges; a memory LCD's lines from 256 down are not sent.
Picture expected_ram(const Picture& panel, Order order, Box box) {
  Ram ram = blank_ram(order, width_of(panel), height_of(panel));
  if (box.empty()) return ram.cells;
  if (order == Order::rows) {
    box.u0 = box.u0 / 8 * 8;
    box.u1 = rounded_up(box.u1);
  } else if (order == Order::pages) {
    box.v0 = box.v0 / 8 * 8;
    box.v1 = rounded_up(box.v1);
  } else {
    box.u0 = 0;
    box.u1 = width_of(ram.cells);
    box.v1 = std::min(box.v1, 255);
  }
  for (int v = box.v0; v < box.v1; ++v) {
    for (int u = box.u0; u < box.u1; ++u) {
      const bool inside = u < width_of(panel) && v < height_of(panel);
      set(ram, u, v,
          inside ? panel[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)] : '.');
    }
  }
  return ram.cells;
}

TEST(PanelOutput, partial_rectangles_widen_to_the_order_unit) {
  struct Case {
    Layout layout;
    Rect rect;
    Picture ram;
  };
  const Case cases[] = {
      // Rows: whole bytes of the row, here the first of two.
      {{Order::rows, Rotation::none, false},
       {3, 1, 4, 2},
       {
           "----------------",  //
           "#...#...--------",  //
           "###..#..--------",  //
           "----------------",  //
           "----------------",  //
           "----------------",  //
       }},
      // The bytes past the panel's width, 6 of 8 columns, are ground.
      {{Order::rows, Rotation::clockwise_90, true},
       {0, 0, 11, 6},
       {
           ".#####..",  //
           "...#....",  //
           "#..#.#..",  //
           ".....#..",  //
           "....#...",  //
           "...#....",  //
           "..#.....",  //
           ".#......",  //
           ".#......",  //
           ".####...",  //
           "##..##..",  //
       }},
      // The left edge of the display is the right edge of the panel.
      {{Order::rows, Rotation::half_turn, false},
       {-3, 4, 5, 10},
       {
           "--------#.......",  //
           "--------..#.....",  //
           "----------------",  //
           "----------------",  //
           "----------------",  //
           "----------------",  //
       }},
      // Pages: the page's rows past the panel's height are ground.
      {{Order::pages, Rotation::none, true},
       {9, 5, 5, 5},
       {
           "---------.#",  //
           "---------##",  //
           "---------#.",  //
           "---------#.",  //
           "---------##",  //
           "---------.#",  //
           "---------..",  //
           "---------..",  //
       }},
      // One pixel: its whole page of its column.
      {{Order::pages, Rotation::half_turn, false},
       {0, 0, 1, 1},
       {
           "----------.",  //
           "----------#",  //
           "----------#",  //
           "----------#",  //
           "----------#",  //
           "----------#",  //
           "----------.",  //
           "----------.",  //
       }},
      // Memory LCD: one pixel sends its whole line.
      {{Order::memory_lcd, Rotation::clockwise_270, true},
       {2, 2, 1, 1},
       {
           "--------",  //
           "--------",  //
           "--------",  //
           "--------",  //
           "--------",  //
           "--------",  //
           "--------",  //
           "--------",  //
           "#.#..#..",  //
           "--------",  //
           "--------",  //
       }},
  };
  const std::vector<std::uint8_t> frame = frame_of(display);
  for (const Case& c : cases) {
    SCOPED_TRACE(name_of(c.layout));
    const Ram ram = ram_after(frame, 11, 6, c.layout, c.rect);
    EXPECT_EQ(ram.error, "");
    EXPECT_EQ(joined(ram.cells), joined(c.ram));
  }
}

TEST(PanelOutput, every_layout_and_rectangle_shows_the_turned_display) {
  const Rect rects[] = {
      {0, 0, 11, 6},  // the whole display
      {0, 0, 1, 1},   // its corners
      {10, 0, 1, 1},
      {0, 5, 1, 1},
      {10, 5, 1, 1},
      {3, 1, 4, 2},   // inside
      {5, 0, 1, 6},   // one column
      {0, 3, 11, 1},  // one row
      {7, 2, 2, 3},
      {-3, -2, 5, 4},  // partly outside
      {8, 4, 10, 10},
      {-100, 2, 300, 1},
      {11, 0, 3, 3},  // wholly outside
      {0, -4, 11, 4},
      {-1, -1, 1, 1},
      {0, 6, 11, 1},
      {0, 0, 0, 6},  // empty
      {0, 0, 11, -1},
      {0, 0, INT_MIN, INT_MIN},
      {-5, -5, INT_MAX, INT_MAX},  // huge
      {3, 2, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // ends at -1
      {2, INT_MIN + 3, 3, INT_MAX},          // ends at row 1
      {INT_MAX, 0, INT_MAX, 6},
      {INT_MIN, 0, INT_MAX, 6},
      {INT_MAX - 1, INT_MAX - 1, 2, 2},
  };
  const std::vector<std::uint8_t> frame = frame_of(display);
  for (const Order order : orders) {
    for (int r = 0; r < 4; ++r) {
      for (const bool ink_is_one : {false, true}) {
        const Layout layout{order, rotations[r], ink_is_one};
        for (const Rect& rect : rects) {
          SCOPED_TRACE(name_of(layout) + " rectangle " + std::to_string(rect.x) + ", " +
                       std::to_string(rect.y) + ", " + std::to_string(rect.w) + ", " +
                       std::to_string(rect.h));
          const Ram ram = ram_after(frame, 11, 6, layout, rect);
          EXPECT_EQ(ram.error, "");
          EXPECT_EQ(joined(ram.cells), joined(expected_ram(turned_display[r], order,
                                                           panel_box(11, 6, rotations[r], rect))));
        }
      }
    }
  }
}

TEST(PanelOutput, random_frames_in_every_layout_show_the_turned_frame) {
  // Sizes whose rows and columns start at every bit of a byte, panels taller
  // than a memory LCD's 255 lines, and rows of more than 100 000 pixels.
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1, 1},  {8, 8},   {7, 9},   {16, 3},  {9, 17},    {33, 5},
                        {3, 40}, {13, 13}, {8, 300}, {300, 3}, {100003, 2}};
  std::mt19937 random(2024);
  auto range = [&random](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(random); };
  for (const Size& size : sizes) {
    const int w = size.w, h = size.h;
    Picture picture(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (std::string& row : picture) {
      for (char& c : row) c = range(0, 2) == 0 ? '#' : '.';
    }
    const std::vector<std::uint8_t> frame = frame_of(picture);
    const int tries = w * h > 10000 ? 3 : 12;
    for (const Rotation rotation : rotations) {
      const Picture panel = turned(picture, rotation);
      for (const Order order : orders) {
        for (int i = 0; i < tries; ++i) {
          Rect rect{0, 0, w, h};
          if (i > 0) {
            rect = {range(-w / 2 - 3, w + 2), range(-h / 2 - 3, h + 2), range(-2, w + 5),
                    range(-2, h + 5)};
          }
          if (i % 5 == 4) rect.w = INT_MAX;
          if (i % 7 == 6) rect = {INT_MIN + range(0, 3), rect.y, INT_MAX, rect.h};
          const Layout layout{order, rotation, range(0, 1) == 1};
          SCOPED_TRACE(name_of(layout) + " display " + std::to_string(w) + " x " +
                       std::to_string(h) + " rectangle " + std::to_string(rect.x) + ", " +
                       std::to_string(rect.y) + ", " + std::to_string(rect.w) + ", " +
                       std::to_string(rect.h));
          const Ram ram = ram_after(frame, w, h, layout, rect);
          ASSERT_EQ(ram.error, "");
          ASSERT_EQ(ram.cells, expected_ram(panel, order, panel_box(w, h, rotation, rect)));
        }
      }
    }
  }
}

// Every line number a memory LCD stream holds.
std::vector<int> line_numbers(int width, int height, Rotation rotation) {
  const std::vector<std::uint8_t> frame(static_cast<std::size_t>((width * height + 7) / 8), 0x5A);
  std::vector<std::uint8_t> bytes;
  mono::panel::stream(frame.data(), width, height, {Order::memory_lcd, rotation, false}, 0, 0,
                      INT_MAX, INT_MAX, [&bytes](const std::uint8_t* data, std::size_t count) {
                        bytes.insert(bytes.end(), data, data + count);
                      });
  const std::size_t line_bytes =
      static_cast<std::size_t>((sideways(rotation) ? height : width) + 7) / 8 + 2;
  std::vector<int> lines;
  for (std::size_t i = 0; i < bytes.size(); i += line_bytes) lines.push_back(bytes[i]);
  return lines;
}

TEST(PanelOutput, memory_lcd_lines_past_255_are_not_sent) {
  std::vector<int> first_255(255);
  for (int i = 0; i < 255; ++i) first_255[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(line_numbers(16, 300, Rotation::none), first_255);
  EXPECT_EQ(line_numbers(16, 255, Rotation::half_turn), first_255);
  EXPECT_EQ(line_numbers(300, 3, Rotation::clockwise_90), first_255);
  EXPECT_EQ(line_numbers(16, 256, Rotation::none), first_255);
  EXPECT_EQ(line_numbers(3, 254, Rotation::none).size(), 254u);
}

std::size_t counted = 0;
void count_call(const std::uint8_t*, std::size_t count) { counted += count; }

TEST(PanelOutput, sends_nothing_without_a_frame_a_size_or_a_known_layout) {
  const std::vector<std::uint8_t> frame = frame_of(display);
  const Layout rows{Order::rows, Rotation::none, false};
  struct Case {
    const char* what;
    const std::uint8_t* frame;
    int width, height;
    Layout layout;
  };
  const Case cases[] = {
      {"null frame", nullptr, 11, 6, rows},
      {"zero width", frame.data(), 0, 6, rows},
      {"negative height", frame.data(), 11, -6, rows},
      {"width INT_MIN", frame.data(), INT_MIN, 6, rows},
      {"unknown order", frame.data(), 11, 6, {static_cast<Order>(3), Rotation::none, false}},
      {"unknown rotation", frame.data(), 11, 6, {Order::pages, static_cast<Rotation>(-1), true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    counted = 0;
    mono::panel::stream(c.frame, c.width, c.height, c.layout, 0, 0, INT_MAX, INT_MAX, count_call);
    EXPECT_EQ(counted, 0u);
  }
  // The same calls with a frame, a size and a layout send the display.
  mono::panel::stream(frame.data(), 11, 6, rows, 0, 0, INT_MAX, INT_MAX, count_call);
  EXPECT_EQ(counted, 12u);
  // A sink object taken as const, and one moved in.
  struct Counter {
    std::size_t* total;
    void operator()(const std::uint8_t*, std::size_t count) const { *total += count; }
  };
  std::size_t total = 0;
  const Counter counter{&total};
  mono::panel::stream(frame.data(), 11, 6, {Order::pages, Rotation::none, true}, 0, 0, 11, 6,
                      counter);
  mono::panel::stream(frame.data(), 11, 6, {Order::memory_lcd, Rotation::none, true}, 0, 0, 11, 6,
                      Counter{&total});
  EXPECT_EQ(total, 11u + 6u * 4u);
}

}  // namespace
