// libFuzzer target: the input picks a buffer size and a sequence of calls of
// every operation with arbitrary arguments, clip rectangles and fonts, and
// proportional text (any bytes as UTF-8, in the bundled and the test fonts,
// at any position). For each call it checks that nothing is written past the buffer, that the call
// ends within its time bound, and, while every call so far has stayed inside
// the range where the reference transcription is exact and quick, that the
// buffer is byte for byte the reference's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/fonts.h"
#include "renderer/font.h"
#include "renderer/low_level_renderer.h"
#include "testing/calls.h"
#include "tests/fuzz/limits.h"
#include "tests/reference/reference_renderer.h"
#include "tests/test_fonts.h"

namespace {

constexpr std::size_t guard_size = 64;
constexpr std::uint8_t guard_byte = 0x5A;
// Far above what any call takes (well under a millisecond on a 400 x 300
// buffer without sanitizers), far below a walk over a huge shape.
constexpr auto time_bound = std::chrono::milliseconds(100);

// Reads the input front to back; past its end every read gives 0.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  bool empty() const { return pos >= size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
  std::int32_t raw() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return static_cast<std::int32_t>(v);
  }
  // An argument: mostly near the buffer, sometimes any 32-bit value.
  int argument(int size) {
    switch (byte() % 8) {
      case 0:
        return raw();
      case 1:
        return static_cast<int>(static_cast<std::int8_t>(byte()));
      case 2:
        return static_cast<int>(static_cast<std::int16_t>((byte() << 8) | byte()));
      case 3:
        return raw() % 100000;
      default:
        return static_cast<int>(byte()) % (size + 16) - 8;
    }
  }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
};

calls::Call next_call(Bytes& in, int width, int height) {
  calls::Call c;
  c.kind = static_cast<calls::Kind>(in.byte() % calls::kind_count);
  c.flag = (in.byte() & 1) != 0;
  const int big = width > height ? width : height;
  for (int i = 0; i < 6; ++i) c.a[i] = in.argument(i % 2 == 0 ? width : height);
  switch (c.kind) {
    case calls::Kind::draw_bitmap: {
      // The source must hold w * h bits: keep it small, the position free.
      c.a[2] = static_cast<int>(in.byte() % 48) - 4;
      c.a[3] = static_cast<int>(in.byte() % 48) - 4;
      const std::int64_t bits = std::int64_t{c.a[2]} * c.a[3];
      c.bits.resize(bits > 0 ? static_cast<std::size_t>((bits + 7) / 8) : 0);
      for (auto& b : c.bits) b = in.byte();
      break;
    }
    case calls::Kind::draw_polygon:
    case calls::Kind::draw_filled_polygon: {
      const int n = in.byte() % 12;
      for (int i = 0; i < n; ++i) c.points.emplace_back(in.argument(width), in.argument(height));
      break;
    }
    case calls::Kind::draw_char_vcol:
    case calls::Kind::draw_char_scaled:
      c.a[2] = static_cast<std::int8_t>(in.byte());
      break;
    case calls::Kind::draw_string:
    case calls::Kind::draw_string_scaled: {
      const int n = in.byte() % 24;
      for (int i = 0; i < n; ++i) c.text += static_cast<char>(in.byte());
      if (c.kind == calls::Kind::draw_string_scaled) c.a[2] = in.argument(big);
      break;
    }
    case calls::Kind::set_font:
      c.a[0] = in.byte() % static_cast<int>(std::size(font_list::fonts));
      break;
    default:
      break;
  }
  return c;
}

[[noreturn]] void fail(const char* what, const calls::Call& call, int width, int height) {
  std::fprintf(stderr, "%s in a %d x %d buffer after\n  %s\n", what, width, height,
               calls::describe(call).c_str());
  std::abort();
}

// Proportional text: a font, a position (any int) and up to 40 bytes of
// text, which need not be UTF-8.
struct TextCall {
  const mono::Font* font;
  int x, y;
  bool color;
  std::string text;
};

TextCall next_text(Bytes& in, int width, int height) {
  static const mono::Font* const fonts[] = {&font_sans_12,      &font_digits_40,
                                            &test_fonts::small, &test_fonts::bare,
                                            &test_fonts::sans,  &test_fonts::blocks};
  TextCall t{fonts[in.byte() % std::size(fonts)], 0, 0, false, {}};
  t.x = in.argument(width);
  t.y = in.argument(height);
  t.color = (in.byte() & 1) != 0;
  for (int n = in.byte() % 41; n > 0; --n) {
    const char c = static_cast<char>(in.byte());
    if (c != 0) t.text += c;
  }
  return t;
}

[[noreturn]] void fail_text(const char* what, const TextCall& t, int width, int height) {
  std::fprintf(stderr, "%s in a %d x %d buffer after draw_text(%d, %d, <%zu bytes>, %s)\n", what,
               width, height, t.x, t.y, t.text.size(), t.color ? "true" : "false");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  static const int sizes[][2] = {{400, 300}, {10, 3}, {37, 29}, {1, 1},
                                 {8, 8},     {13, 5}, {64, 2},  {3, 17}};
  const auto& s = sizes[in.byte() % std::size(sizes)];
  const int width = s[0];
  const int height = s[1];
  const std::size_t bytes =
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8;
  std::vector<std::uint8_t> fast(bytes + guard_size, guard_byte);
  std::vector<std::uint8_t> reference(bytes + guard_size, guard_byte);
  const std::uint8_t fill = in.byte();
  std::memset(fast.data(), fill, bytes);
  std::memset(reference.data(), fill, bytes);
  LowLevelRenderer r(fast.data(), width, height);
  ReferenceRenderer ref(reference.data(), width, height);
  bool comparing = true;
  for (int n = 0; n < 64 && !in.empty(); ++n) {
    if (in.byte() % 8 == 0) {
      const TextCall t = next_text(in, width, height);
      const auto start = std::chrono::steady_clock::now();
      const int end = r.draw_text(t.x, t.y, t.text.c_str(), *t.font, t.color);
      if (std::chrono::steady_clock::now() - start > time_bound)
        fail_text("a call over its time bound", t, width, height);
      for (std::size_t i = bytes; i < fast.size(); ++i) {
        if (fast[i] != guard_byte) fail_text("a write past the buffer", t, width, height);
      }
      if (comparing) {
        if (ref.draw_text(t.x, t.y, t.text.c_str(), *t.font, t.color) != end)
          fail_text("a pen position unlike the reference's", t, width, height);
        if (std::memcmp(fast.data(), reference.data(), bytes) != 0)
          fail_text("a buffer unlike the reference's", t, width, height);
      }
      continue;
    }
    const calls::Call call = next_call(in, width, height);
    const auto start = std::chrono::steady_clock::now();
    calls::apply(call, r);
    if (std::chrono::steady_clock::now() - start > time_bound)
      fail("a call over its time bound", call, width, height);
    for (std::size_t i = bytes; i < fast.size(); ++i) {
      if (fast[i] != guard_byte) fail("a write past the buffer", call, width, height);
    }
    comparing = comparing && fuzz_limits::reference_can_follow(call, width, height);
    if (comparing) {
      calls::apply(call, ref);
      if (std::memcmp(fast.data(), reference.data(), bytes) != 0) {
        fail("a buffer unlike the reference's", call, width, height);
      }
    }
  }
  return 0;
}
