// The order of things on a panel over time: refreshes held until the panel
// is free, the scene's ticks waiting for it, the scene's answers checked, and
// the moments the look changes, for repaints and recordings.
#include "preview/panel/schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace preview::panel;

// A 16 x 8 panel with the timing of Profile{}: power on 100 ms, full 1200,
// partial 400, power off 300.
Profile small_panel() {
  // The default times make a full refresh hold the panel for 100 + 1200 + 300 = 1600 ms and a
  // partial one for 100 + 400 + 300 = 800 ms; the times expected below follow from these sums.
  Profile p;
  p.name = "small";
  p.width = 16;
  p.height = 8;
  return p;
}

// A 16 x 8 frame with row `row` inked (none for -1).
std::vector<std::uint8_t> row_frame(int row) {
  // 16 x 8 pixels at one bit each fill 16 bytes, two to a row, so row 3 is bytes 6 and 7. A row of
  // 8 or more would write past the end.
  std::vector<std::uint8_t> bits(16, 0);
  if (row >= 0)
    bits[static_cast<std::size_t>(row) * 2] = bits[static_cast<std::size_t>(row) * 2 + 1] = 0xff;
  return bits;
}

// Only the black plane is given; the accent plane stays empty.
Frame frame_of(const std::vector<std::uint8_t>& bits) { return {bits, {}}; }

// Time is passed in by hand: take_frame hands over a picture, and start_due(now) starts its
// refresh if the panel is free at that moment.
TEST(PanelSchedule, a_frame_waits_while_the_panel_is_busy_and_the_latest_one_is_refreshed) {
  Schedule schedule(small_panel());
  const auto first = row_frame(1);
  schedule.take_frame(1, frame_of(first), std::nullopt);
  ASSERT_TRUE(schedule.waiting());
  const auto full = schedule.start_due(0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->kind, Kind::full);
  EXPECT_EQ(full->end_ms, 1600);
  EXPECT_FALSE(schedule.waiting());

  // Two frames while it refreshes: the second takes the first's place.
  const auto second = row_frame(3);
  const auto third = row_frame(5);
  schedule.take_frame(2, frame_of(second), std::nullopt);
  // At 1599 the full refresh is still powering off, so the waiting frame must stay where it is.
  EXPECT_FALSE(schedule.start_due(1599));
  schedule.take_frame(2, frame_of(third), std::nullopt);
  // end_ms is the first free moment, so a refresh may start at exactly 1600.
  const auto partial = schedule.start_due(1600);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->kind, Kind::partial);
  EXPECT_EQ(partial->start_ms, 1600);
  EXPECT_EQ(partial->rect, (Rect{0, 1, 16, 5})) << "rows 1 to 5 changed since the full refresh";
  // The rectangle alone cannot tell which frame was used, since row 3 lies inside rows 1 to 5. The
  // pixels can: at 10000, long after the refresh ends at 2400, row 5 is ink and row 3 is not.
  EXPECT_GT(schedule.panel().look(0, 5, 10000).level, 0.9f);
  EXPECT_LT(schedule.panel().look(0, 3, 10000).level, 0.5f) << "the second frame was never shown";
  ASSERT_TRUE(schedule.latest());
  EXPECT_EQ(schedule.latest()->start_ms, 1600);
  EXPECT_EQ(schedule.refreshes(), 2);

  // A frame that shows what the panel shows needs no refresh.
  schedule.take_frame(3, frame_of(third), std::nullopt);
  EXPECT_FALSE(schedule.waiting());
  EXPECT_FALSE(schedule.start_due(5000));
}

// The next tick falls at the later of two moments: the last tick's start plus the period, and the
// end of the refresh.
TEST(PanelSchedule, the_next_tick_starts_after_its_period_and_when_the_panel_is_free) {
  struct Case {
    std::int64_t period;
    double speed;
    std::int64_t next;
  };
  // The speed divides the refresh time but not the period: at speed 4 the refresh ends at 400 and
  // the tick still waits until 500, while at 0.5 it ends at 3200, far past the period of 100.
  const Case cases[] = {
      {500, 1, 1600},    // the full refresh is longer than the period
      {3000, 1, 3000},   // and shorter
      {500, 4, 500},     // a quarter of the time: 400 ms
      {100, 0.5, 3200},  // twice the time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    Schedule schedule(small_panel(), c.speed);
    EXPECT_TRUE(schedule.tick_due(0, c.period)) << "the first tick at once";
    // The period counts from the time given here, not from the end of the refresh.
    schedule.tick_started(0);
    const auto bits = row_frame(0);
    schedule.take_frame(1, frame_of(bits), std::nullopt);
    // A million ms is far beyond each period in the table, so only the waiting frame can hold the
    // tick back.
    EXPECT_FALSE(schedule.tick_due(1'000'000, c.period)) << "not while a frame waits";
    schedule.start_due(0);
    EXPECT_EQ(schedule.next_tick_at(c.period), c.next);
    EXPECT_FALSE(schedule.tick_due(c.next - 1, c.period));
    EXPECT_TRUE(schedule.tick_due(c.next, c.period));
  }
}

TEST(PanelSchedule, the_offer_is_the_default_choice_and_full_every_makes_every_nth_full) {
  // The third argument lets two partial refreshes pass between full ones, hence the cycle of full,
  // partial, partial.
  Schedule schedule(small_panel(), 1, 2);
  std::vector<Kind> kinds;
  std::int64_t now = 0;
  for (int tick = 1; tick <= 7; ++tick) {
    // The inked row moves on each tick, because an unchanged picture would need no refresh and
    // start_due would give nothing.
    const auto bits = row_frame(tick % 8);
    // The offer has to be asked for before the refresh starts, while the panel still shows the
    // previous frame that this one is compared with.
    const MonoRefresh offered = schedule.offer(frame_of(bits));
    schedule.take_frame(tick, frame_of(bits), std::nullopt);
    const auto made = schedule.start_due(now);
    ASSERT_TRUE(made);
    EXPECT_EQ(offered.kind, static_cast<int>(made->kind));
    EXPECT_EQ((Rect{offered.x, offered.y, offered.w, offered.h}), made->rect);
    kinds.push_back(made->kind);
    now = schedule.panel().free_at();
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::full, Kind::partial, Kind::partial, Kind::full,
                                      Kind::partial, Kind::partial, Kind::full}));
}

TEST(PanelSchedule, a_scene_answer_is_checked_and_a_refused_kind_is_said_once) {
  struct Case {
    SceneAnswer answer;
    std::optional<Refresh> made;
  };
  // The first number of each answer is the kind that counts; the one inside the braces is ignored,
  // so 77 is refused although a full refresh is named within. In the second case the right edge is
  // -1000000000 + 2147483647 = 1147483647, which is cut to the panel's 16 x 8.
  const Case cases[] = {
      {{mono_refresh_partial, {0, 2, 3, 4, 5}}, Refresh{Kind::partial, {2, 3, 4, 5}}},
      {{mono_refresh_partial, {0, -1000000000, -1000000000, 2147483647, 2147483647}},
       Refresh{Kind::partial, {0, 0, 16, 8}}},
      {{mono_refresh_partial, {0, 20, 0, 4, 4}}, std::nullopt},  // wholly off the panel
      {{mono_refresh_full, {0, 5, 5, -3, 0}}, Refresh{Kind::full, {0, 0, 16, 8}}},
      {{mono_refresh_none, {}}, std::nullopt},
      {{77, {mono_refresh_full, 0, 0, 16, 8}}, std::nullopt},
      {{-1, {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.kind);
    Schedule schedule(small_panel());
    const auto bits = row_frame(4);
    // Without a frame there is nothing to start, even on a free panel.
    const auto first = schedule.start_due(0);
    EXPECT_FALSE(first);
    schedule.take_frame(1, frame_of(bits), c.answer);
    const auto made = schedule.start_due(0);
    ASSERT_EQ(made.has_value(), c.made.has_value());
    if (made) {
      EXPECT_EQ((Refresh{made->kind, made->rect}), *c.made);
    }
    const std::vector<std::string> said = schedule.take_messages();
    if (c.answer.kind < 0 || c.answer.kind > 2) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], "mono_scene_refresh returned kind " + std::to_string(c.answer.kind) +
                             ", not 0 (none), 1 (full) or 2 (partial): no refresh");
      // The first message was taken out above, so an empty list here means that the same refused
      // kind added no second one.
      schedule.take_frame(2, frame_of(bits), c.answer);
      EXPECT_TRUE(schedule.take_messages().empty()) << "said once";
    } else {
      EXPECT_TRUE(said.empty());
    }
  }
}

TEST(PanelSchedule, the_panel_warnings_come_with_the_refresh_that_caused_them) {
  Profile p = small_panel();
  // A partial time of 0 stands for a panel without partial refreshes, so the partial answer below
  // is made full.
  p.partial_ms = 0;
  Schedule schedule(p);
  const auto bits = row_frame(2);
  for (int tick = 1; tick <= 3; ++tick) {
    schedule.take_frame(tick, frame_of(tick == 2 ? row_frame(6) : bits),
                        SceneAnswer{mono_refresh_partial, {0, 0, 0, 16, 8}});
    const auto made = schedule.start_due(schedule.panel().free_at() + 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, Kind::full);
    const std::vector<std::string> said = schedule.take_messages();
    // Each of the three refreshes is converted, but only the first brings the warning.
    EXPECT_EQ(said.size(), tick == 1 ? 1u : 0u);
  }
}

TEST(PanelSchedule, the_look_changes_at_power_on_at_each_phase_of_a_full_refresh_and_in_steps) {
  Schedule schedule(small_panel());
  EXPECT_EQ(schedule.next_change(0, 50), never) << "before any refresh";
  const auto bits = row_frame(0);
  schedule.take_frame(1, frame_of(bits), std::nullopt);
  schedule.start_due(1000);
  // Full: power on to 1100, four phases of 300 ms, power off to 2600.
  std::vector<std::int64_t> changes;
  // The leading 0 is the loop's own starting value, not a change. The step of 50 plays no part
  // here, since the look stands still within each phase of a full refresh.
  for (std::int64_t t = 0; t != never; t = schedule.next_change(t, 50)) changes.push_back(t);
  EXPECT_EQ(changes, (std::vector<std::int64_t>{0, 1100, 1400, 1700, 2000, 2300}));
  EXPECT_FALSE(schedule.changing(1099));
  EXPECT_TRUE(schedule.changing(1100));
  EXPECT_TRUE(schedule.changing(2299));
  EXPECT_FALSE(schedule.changing(2300));
  // The end of the span counts and its start does not: 1400 is found from 1200, but the last
  // change at 2300 is not found from 2300.
  EXPECT_TRUE(schedule.changes_between(1200, 1400));
  EXPECT_FALSE(schedule.changes_between(1200, 1399)) << "within one phase";
  EXPECT_FALSE(schedule.changes_between(2300, 9000));

  // Partial: the waveform from 2700 to 3100 in steps.
  const auto next = row_frame(5);
  schedule.take_frame(2, frame_of(next), std::nullopt);
  schedule.start_due(2600);
  changes.clear();
  // The steps run from the start of the waveform, and the last is cut short: 3000 + 150 would be
  // 3150, but the waveform ends at 3100.
  for (std::int64_t t = 2600; t != never; t = schedule.next_change(t, 150)) changes.push_back(t);
  EXPECT_EQ(changes, (std::vector<std::int64_t>{2600, 2700, 2850, 3000, 3100}));
  // A hundredth of this 400 ms waveform is only 4 ms, so the step stays at 50 ms.
  EXPECT_EQ(schedule.next_sample(2700), 2750) << "every sample_ms";
  EXPECT_TRUE(schedule.changes_between(2800, 2801));
}

TEST(PanelSchedule, a_slow_refresh_is_sampled_a_hundred_times_not_every_50_ms) {
  Schedule schedule(small_panel(), 0.01);  // partial waveform of 40 s
  schedule.take_frame(1, frame_of(row_frame(1)), std::nullopt);
  schedule.start_due(0);
  schedule.take_frame(2, frame_of(row_frame(2)), std::nullopt);
  const auto partial = schedule.start_due(schedule.panel().free_at());
  ASSERT_TRUE(partial);
  // Powering on takes 100 / 0.01 = 10000 ms at this speed, so this is the start of the waveform. A
  // hundredth of its 40000 ms is the 400 expected below.
  const std::int64_t begin = partial->start_ms + 10'000;
  EXPECT_EQ(schedule.next_sample(begin), begin + 400);
}

TEST(PanelSchedule, the_render_clock_renders_each_change_at_most_a_frame_apart_and_its_end) {
  Schedule schedule(small_panel());
  // The clock is asked with due and told with rendered; each answer is judged against the last
  // time given to rendered, so leaving out a call would change the answers after it.
  RenderClock clock(16);
  EXPECT_TRUE(clock.due(schedule, 0)) << "the first look";
  clock.rendered(schedule, 0);
  EXPECT_FALSE(clock.due(schedule, 500));

  schedule.take_frame(1, frame_of(row_frame(0)), std::nullopt);
  schedule.start_due(1000);
  EXPECT_TRUE(clock.due(schedule, 1000)) << "a refresh started";
  clock.rendered(schedule, 1000);
  EXPECT_FALSE(clock.due(schedule, 1099)) << "powering on";
  EXPECT_TRUE(clock.due(schedule, 1100));
  clock.rendered(schedule, 1100);
  EXPECT_FALSE(clock.due(schedule, 1110)) << "within a phase";
  EXPECT_TRUE(clock.due(schedule, 1405)) << "the next phase";
  clock.rendered(schedule, 1405);
  // The phases that began at 1700 and 2000 were not rendered in between; one render at 2300 makes
  // up for them.
  EXPECT_TRUE(clock.due(schedule, 2300)) << "the new picture";
  clock.rendered(schedule, 2300);
  EXPECT_FALSE(clock.due(schedule, 5000)) << "idle";

  // A partial one changes all along: at most every 16 ms, and its end at once.
  schedule.take_frame(2, frame_of(row_frame(4)), std::nullopt);
  schedule.start_due(5000);
  // Powering on ends at 5100, so the waveform runs from here to 5500 and the next render is due at
  // 5100 + 16 = 5116.
  clock.rendered(schedule, 5100);
  EXPECT_FALSE(clock.due(schedule, 5110));
  EXPECT_TRUE(clock.due(schedule, 5116));
  // Only 5 ms lie between this render and the end. The 16 ms gap has to give way there, or the
  // last render would keep a half-faded picture.
  clock.rendered(schedule, 5495);
  EXPECT_TRUE(clock.due(schedule, 5500)) << "the waveform's end";
  clock.rendered(schedule, 5500);
  EXPECT_FALSE(clock.due(schedule, 5800));
}

}  // namespace
