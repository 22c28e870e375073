// The benchmark workloads regenerate the standard argument lists.
#include <gtest/gtest.h>

#include "bench/workloads.h"

namespace {

TEST(Workloads, first_arguments_match_the_published_checks) {
  auto l = workloads::lines();
  EXPECT_EQ((std::vector<int>{l[0].a, l[0].b, l[0].c, l[0].d}),
            (std::vector<int>{372, 33, 193, 72}));
  auto r = workloads::rectangles();
  EXPECT_EQ((std::vector<int>{r[0].a, r[0].b, r[0].c, r[0].d}), (std::vector<int>{397, 277, 1, 9}));
  auto f = workloads::filled_rectangles();
  EXPECT_EQ((std::vector<int>{f[0].a, f[0].b, f[0].c, f[0].d}),
            (std::vector<int>{106, 222, 24, 23}));
  auto c7 = workloads::circles(7);
  EXPECT_EQ((std::vector<int>{c7[0].cx, c7[0].cy, c7[0].r}), (std::vector<int>{119, 193, 49}));
  auto c8 = workloads::circles(8);
  EXPECT_EQ((std::vector<int>{c8[0].cx, c8[0].cy, c8[0].r}), (std::vector<int>{290, 52, 15}));
  auto t = workloads::triangles();
  EXPECT_EQ((std::vector<int>{t[0].x0, t[0].y0, t[0].x1, t[0].y1, t[0].x2, t[0].y2}),
            (std::vector<int>{99, 219, 350, 66, 252, 216}));
  auto rr = workloads::rounded_rectangles();
  EXPECT_EQ((std::vector<int>{rr[0].x, rr[0].y, rr[0].w, rr[0].h, rr[0].r}),
            (std::vector<int>{152, 182, 2, 97, 15}));
  EXPECT_EQ(l.size(), 1000u);
  EXPECT_EQ(t.size(), 200u);
}

}  // namespace
