/*
 * Checks the texts that report a run's progress, then the meter that decides when to write them.
 * The text functions are tested on tables of inputs and exact strings. The meter gets its clock
 * and its output as callbacks, so the tests move time by setting now_ and read the written lines
 * from out_, without waiting. Start must come before the updates, as rates and Elapsed count from
 * it.
 */
#include "batch/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vorn {
namespace {

// The first case: 12000 cycles in 1.5 s is 8000 a second, and the 88000 remaining take 11 s.
// Percentages are cut, not rounded, so 999 of 1000 is 99%. With no cycles done or no time passed
// there is no rate, hence no time left.
TEST(ProgressTest, LinesSayCyclesRateAndTimeLeft) {
  const std::vector<std::tuple<int64_t, int64_t, double, std::string>> cases = {
      {12000, 100000, 1.5, "cycle 12000 of 100000 (12%), 8000 cycles/s, 11 s left"},
      {0, 100000, 0.0, "cycle 0 of 100000 (0%)"},
      {0, 100000, 2.0, "cycle 0 of 100000 (0%)"},
      {5, 100000, 0.0, "cycle 5 of 100000 (0%)"},
      {999, 1000, 10.0, "cycle 999 of 1000 (99%), 99.9 cycles/s, 0.0 s left"},
      {1000, 1000, 10.0, "cycle 1000 of 1000 (100%), 100 cycles/s"},
      {1, 10000, 8.0, "cycle 1 of 10000 (0%), 0.125 cycles/s, 22 h 13 min left"},
      // A run that ends on a condition has no total and no time left.
      {42, 0, 2.0, "cycle 42, 21 cycles/s"},
  };
  for (const auto& [done, total, seconds, line] : cases) {
    EXPECT_EQ(ProgressLine(done, total, seconds), line) << done << " " << total << " " << seconds;
  }
}

TEST(ProgressTest, SummaryLinesSayCyclesSecondsAndRate) {
  EXPECT_EQ(SummaryLine(100000, 12.2), "100000 cycles in 12 s, 8197 cycles/s");
  // One cycle takes the singular.
  EXPECT_EQ(SummaryLine(1, 0.25), "1 cycle in 0.2 s, 4 cycles/s");
  EXPECT_EQ(SummaryLine(0, 0.0), "0 cycles in 0.0 s");
}

TEST(ProgressTest, DurationsAndRatesReadAsPeopleWriteThem) {
  // Rounding comes before the choice of unit: 59.6 rounds to 60 and so reads "1 min 00 s", not "60
  // s". Negative durations read as zero.
  const std::vector<std::pair<double, std::string>> durations = {
      {0.04, "0.0 s"},      {0.4, "0.4 s"},        {9.94, "9.9 s"},      {10.0, "10 s"},
      {59.4, "59 s"},       {59.6, "1 min 00 s"},  {605, "10 min 05 s"}, {3599.4, "59 min 59 s"},
      {3600, "1 h 00 min"}, {11220, "3 h 07 min"}, {-1.0, "0.0 s"},
  };
  for (const auto& [seconds, text] : durations) EXPECT_EQ(DurationText(seconds), text) << seconds;
  const std::vector<std::pair<double, std::string>> rates = {
      {0.125, "0.125"}, {42.5, "42.5"}, {99.94, "99.9"}, {100.0, "100"}, {8196.7, "8197"},
  };
  for (const auto& [rate, text] : rates) EXPECT_EQ(RateText(rate), text) << rate;
}

// A meter on a clock the test moves, writing into a list.
class MeterTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, so the meter must not outlive the test.
  progress_meter Meter(bool shown) {
    return progress_meter(
        shown, [this] { return now_; }, [this](std::string_view text) { out_.emplace_back(text); });
  }

  // Starting away from zero shows up any use of the clock's reading as elapsed time.
  double now_ = 100.0;
  std::vector<std::string> out_;
};

// The tenth of a second counts from the last written line, not from fixed ticks: after the line at
// 0.35, 0.4 is too early and 0.45 is due.
TEST_F(MeterTest, AtMostTenLinesASecond) {
  progress_meter meter = Meter(true);
  meter.Start();
  // (time since start, cycles done, whether a line is written)
  const std::vector<std::tuple<double, int64_t, bool>> steps = {
      {0.0, 0, true},    {0.05, 10, false}, {0.0999, 20, false}, {0.1, 30, true},
      {0.15, 40, false}, {0.35, 50, true},  {0.4, 60, false},    {0.45, 70, true},
  };
  std::size_t lines = 0;
  for (const auto& [at, done, written] : steps) {
    // In double, 100.0 + 0.1 lies slightly less than 0.1 above 100.0, yet that step must write.
    now_ = 100.0 + at;
    meter.Update(done, 1000);
    lines += written ? 1 : 0;
    ASSERT_EQ(out_.size(), lines) << "at " << at;
  }
  EXPECT_EQ(out_[0], "\rcycle 0 of 1000 (0%)");
  EXPECT_EQ(out_[1], "\rcycle 30 of 1000 (3%), 300 cycles/s, 3.2 s left");
  EXPECT_NEAR(meter.Elapsed(), 0.45, 1e-9);
}

TEST_F(MeterTest, AShorterLineBlanksTheRestOfTheLongerOne) {
  progress_meter meter = Meter(true);
  meter.Start();
  meter.Update(5, 0);
  now_ += 1.0;
  meter.Update(100, 0);
  now_ += 1.0;
  meter.Update(110, 0);
  ASSERT_EQ(out_.size(), 3u);
  EXPECT_EQ(out_[1], "\rcycle 100, 100 cycles/s");
  // This text has 22 characters against 23 before, so one space covers the leftover "s".
  EXPECT_EQ(out_[2], "\rcycle 110, 55 cycles/s ");
  meter.Clear();
  // Clear blanks the 22 characters of the last text and returns to the line's start; a second
  // Clear has nothing to blank and writes nothing.
  EXPECT_EQ(out_[3], "\r" + std::string(22, ' ') + "\r");
  meter.Clear();
  EXPECT_EQ(out_.size(), 4u);
}

TEST_F(MeterTest, NothingIsWrittenWhenNotShown) {
  progress_meter meter = Meter(false);
  meter.Start();
  for (int i = 0; i < 5; ++i) {
    now_ += 1.0;
    meter.Update(i, 10);
  }
  meter.Clear();
  EXPECT_TRUE(out_.empty());
  // Time is still kept when nothing is shown.
  EXPECT_DOUBLE_EQ(meter.Elapsed(), 5.0);
}

}  // namespace
}  // namespace vorn
