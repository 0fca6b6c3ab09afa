// The random generator: its sequence, seeding, and the draws between limits and by chance.
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using RandomTest = ModelTest;

// The next `count` raw values after seeding with `seed`.
std::vector<int> Sequence(unsigned seed, int count) {
  // This reseeds the one generator the tests share and leaves it `count` draws on. A test that
  // wants its own next value must draw it before it calls Sequence, or it will read from the wrong
  // place.
  srand(seed);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(rand());
  return values;
}

TEST_F(RandomTest, TheGeneratorIsThePortableOneOnEveryPlatform) {
  // The first values the C standard's example generator gives from its start state.
  const std::vector<int> expected = {16838, 5758,  10113, 17515, 31051,
                                     5627,  23010, 7419,  16212, 4086};
  // Nothing is seeded here: the fixture's reset alone must put the generator in its start state,
  // which the last check shows to be the same as seed 1.
  std::vector<int> fresh;
  for (int i = 0; i < 10; ++i) fresh.push_back(rand());
  EXPECT_EQ(fresh, expected);
  EXPECT_EQ(Sequence(1, 10), expected);
}

TEST_F(RandomTest, ValuesHaveFifteenBits) {
  srand(0xFFFFu);
  int highest = 0;
  int lowest = 32767;
  for (int i = 0; i < 200000; ++i) {
    const int v = rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
    highest = v > highest ? v : highest;
    lowest = v < lowest ? v : lowest;
  }
  EXPECT_EQ(highest, 32767);
  EXPECT_EQ(lowest, 0);
}

TEST_F(RandomTest, ReseedsWithinOneSecondRestartAtTheSamePoint) {
  test_seconds = 1700000000;
  randomize();
  const int a = rand();
  const int b = rand();
  randomize();
  EXPECT_EQ(rand(), a);
  EXPECT_EQ(rand(), b);
  // Only the clock's low 16 bits seed the generator.
  EXPECT_EQ(Sequence(1700000000u & 0xFFFFu, 2), (std::vector<int>{a, b}));
  // Adding 0x10000 leaves the low 16 bits as they were, so a clock 65536 seconds later gives the
  // same sequence.
  test_seconds = 1700000000 + 0x10000;
  randomize();
  EXPECT_EQ(rand(), a);
  test_seconds = 1700000001;
  randomize();
  EXPECT_NE(rand(), a);
}

TEST_F(RandomTest, RandomScalesOneRawValue) {
  for (int32_t n : {1, 2, 14, 1000, 32768, 100000, 2000000000}) {
    const int raw = Sequence(77, 1)[0];
    srand(77);
    // The product needs 64 bits: a raw value near 32767 times 2000000000 is about 6.5e13. The
    // division then drops the fraction.
    EXPECT_EQ(random(n), static_cast<int32_t>((int64_t{raw} * n) / 32768)) << n;
  }
  srand(3);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(random(1), 0);
    const int32_t r = random(14);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 14);
    EXPECT_EQ(random(0), 0);
    // Division cuts toward zero, so the range for -5 is -4 to 0: the largest raw value gives 32767
    // x -5 / 32768 = -4.99, which becomes -4.
    const int32_t negative = random(-5);
    EXPECT_GE(negative, -4);
    EXPECT_LE(negative, 0);
  }
}

TEST_F(RandomTest, MyrandomCountsStepsOfOneHundredThousandthFromLo) {
  const int raw = Sequence(11, 1)[0];
  srand(11);
  const float r = myrandom(0.01f, -0.01f);
  const int64_t k = (int64_t{raw} * 2000) / 32768;  // 2000 steps between the two limits
  EXPECT_EQ(r, static_cast<float>(
                   (static_cast<double>(k) + static_cast<double>(-0.01f) * 100000.0) / 100000.0));

  srand(12);
  for (int i = 0; i < 5000; ++i) {
    const float v = myrandom(0.01f, -0.01f);
    ASSERT_GE(v, -0.01f);
    // The upper limit itself is not reached. The largest count is 32767 x 2000 / 32768 = 1999
    // steps, and 1999 steps up from -1000 is 999, or 0.00999.
    ASSERT_LE(v, 0.00999f);
    // Measured from the lower limit in steps of 0.00001, each result must be a whole number. The
    // tolerance takes up the rounding of a float.
    const double steps = (static_cast<double>(v) + 0.01) * 100000.0;
    ASSERT_NEAR(steps, std::round(steps), 1e-3);
  }
}

struct limits_case {
  float hi;
  float lo;
};

std::ostream& operator<<(std::ostream& os, const limits_case& c) {
  return os << c.hi << " to " << c.lo;
}

class RandomLimitsTest : public ModelTest, public ::testing::WithParamInterface<limits_case> {};

TEST_P(RandomLimitsTest, ResultsLieBetweenTheLimitsInEitherOrder) {
  const limits_case c = GetParam();
  // hi may be the smaller one, as in the case -0.1 to 0.1, so the bounds are sorted before the
  // checks.
  const float low = std::fmin(c.hi, c.lo);
  const float high = std::fmax(c.hi, c.lo);
  for (int i = 0; i < 2000; ++i) {
    const float m = myrandom(c.hi, c.lo);
    EXPECT_GE(m, low);
    EXPECT_LE(m, high);
    const float f = FloatRandom(c.hi, c.lo);
    EXPECT_GE(f, low);
    EXPECT_LE(f, high);
    // FloatRandom moves in steps of a thousandth counted from lo, a hundred times coarser than
    // myrandom.
    const double thousandths = static_cast<double>(f - c.lo) * 1000.0;
    EXPECT_NEAR(thousandths, std::round(thousandths), 1e-2);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, RandomLimitsTest,
                         ::testing::Values(limits_case{1.0f, 0.0f}, limits_case{0.5f, -0.5f},
                                           limits_case{-0.1f, 0.1f}, limits_case{3.0f, 2.0f},
                                           limits_case{0.25f, 0.25f}));

TEST_F(RandomTest, EqualLimitsGiveTheLimitButStillDraw) {
  srand(5);
  EXPECT_EQ(myrandom(0.37f, 0.37f), 0.37f);
  EXPECT_EQ(FloatRandom(-2.5f, -2.5f), -2.5f);
  const int next = rand();
  // Each of the two calls used up one number though the result was fixed, so the next draw is the
  // third of the sequence, at index 2.
  EXPECT_EQ(next, Sequence(5, 3)[2]);
}

// Limits with no count of steps between them: a NaN limit, or two equal infinite limits.
struct no_count_case {
  float hi;
  float lo;
  float result;  // what every draw gives: the lower limit
};

std::ostream& operator<<(std::ostream& os, const no_count_case& c) {
  return os << c.hi << " to " << c.lo;
}

class NoCountTest : public ModelTest, public ::testing::WithParamInterface<no_count_case> {};

TEST_P(NoCountTest, GivesTheLowerLimitAndDrawsOneNumber) {
  const no_count_case c = GetParam();
  // NaN is not equal to itself, so a plain comparison would fail on the cases whose expected
  // result is NaN.
  auto same = [](float x, float y) { return std::isnan(x) ? std::isnan(y) : x == y; };
  srand(5);
  for (int i = 0; i < 100; ++i) {
    const float m = myrandom(c.hi, c.lo);
    ASSERT_TRUE(same(m, c.result)) << "myrandom gave " << m << " at draw " << i;
    const float f = FloatRandom(c.hi, c.lo);
    ASSERT_TRUE(same(f, c.result)) << "FloatRandom gave " << f << " at draw " << i;
  }
  // One number per draw, so later draws stay in step.
  const int next = rand();
  // 100 rounds of two draws use up indexes 0 to 199, so the next value is at index 200.
  EXPECT_EQ(next, Sequence(5, 201)[200]);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Limits, NoCountTest,
    ::testing::Values(no_count_case{nan, 0.5f, 0.5f}, no_count_case{nan, -3.0f, -3.0f},
                      no_count_case{0.5f, nan, nan}, no_count_case{nan, nan, nan},
                      no_count_case{inf, inf, inf}, no_count_case{-inf, -inf, -inf},
                      no_count_case{nan, inf, inf}));

TEST_F(RandomTest, InfiniteLimitsFarApartGiveTheLowerLimitsInfinity) {
  // The count is cut to the widest a draw takes, so the draw is an infinite distance from lo.
  srand(5);
  EXPECT_EQ(myrandom(inf, -inf), -inf);
  EXPECT_EQ(myrandom(-inf, inf), inf);
  EXPECT_EQ(FloatRandom(1.0f, -inf), -inf);
  const int next = rand();
  // Three calls, one number each, leave index 3 as the next.
  EXPECT_EQ(next, Sequence(5, 4)[3]);
}

struct toggle_case {
  float x;
  float probability;
  float result;
};

std::ostream& operator<<(std::ostream& os, const toggle_case& c) {
  return os << c.x << " at " << c.probability;
}

class ToggleTest : public ModelTest, public ::testing::WithParamInterface<toggle_case> {};

TEST_P(ToggleTest, FlipsBetweenZeroAndOneWithTheGivenChance) {
  const toggle_case c = GetParam();
  // The cases show the rule: with chance 1, a value above one half goes to 0 (0.7), one below goes
  // to 1 (0.3), and exactly 0.5 stays. With a chance of 0 or less, x comes back unchanged, even
  // 0.8.
  EXPECT_EQ(Toggle(c.x, c.probability), c.result);
  // No seed is set in this test, so it relies on the reset start state, the same as seed 1. The
  // draw must come before Sequence, which reseeds.
  const int next = rand();
  EXPECT_EQ(next, Sequence(1, 2)[1]);  // one draw, whatever the outcome
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleTest,
    ::testing::Values(toggle_case{1.0f, 1.0f, 0.0f}, toggle_case{0.0f, 1.0f, 1.0f},
                      toggle_case{0.5f, 1.0f, 0.5f}, toggle_case{0.7f, 1.0f, 0.0f},
                      toggle_case{0.3f, 1.0f, 1.0f}, toggle_case{1.0f, 0.0f, 1.0f},
                      toggle_case{0.0f, 0.0f, 0.0f}, toggle_case{0.8f, -1.0f, 0.8f}));

TEST_F(RandomTest, ToggleFlipsWhenTheDrawIsBelowTheChance) {
  // The first draw from the start state is random(1000) = 16838 * 1000 / 32768 = 513.
  srand(1);
  // 513 is below 514, so the value flips; with 0.513 the draw equals the threshold and it does
  // not. The comparison is strict.
  EXPECT_EQ(Toggle(1.0f, 0.514f), 0.0f);
  srand(1);
  EXPECT_EQ(Toggle(1.0f, 0.513f), 1.0f);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST_F(RandomTest, ASeedTakesThePlaceOfTheClockInEveryReseeding) {
  SetSeed(70000u);
  randomize();
  const int first = rand();
  test_seconds += 1;  // a later second changes nothing now
  randomize();
  EXPECT_EQ(rand(), first);
  EXPECT_EQ(Sequence(70000u, 1)[0], first);  // all 32 bits of the seed, not the low 16
  EXPECT_EQ(Seed(), 70000u);
  set* a = MakeSet("A", 1, 3);
  set* b = MakeSet("B", 1, 3);
  ConnectSets(a, b, 1.0f, -1.0f);
  const float weight = b->Members[0]->Links->Weight;
  // ConnectSets reseeds before it draws its weights, so with a fixed seed the second call gives
  // the head link of B's first unit the same weight as the first call did.
  ConnectSets(a, b, 1.0f, -1.0f);
  EXPECT_EQ(b->Members[0]->Links->Weight, weight);

  // Taking the seed away brings the clock back. The clock now shows 4243, one second past the
  // fixture's 4242, and that value seeds the generator.
  SetSeed(std::nullopt);
  randomize();
  const int from_clock = rand();
  EXPECT_EQ(from_clock, Sequence(static_cast<unsigned>(test_seconds & 0xFFFF), 1)[0]);
}

TEST_F(RandomTest, TheStateIsTheWholeGenerator) {
  srand(123u);
  rand();
  const uint32_t state = RandomState();
  const std::vector<int> next = {rand(), rand(), rand()};
  SetRandomState(state);
  // A braced list is evaluated from left to right, so these three draws come in the same order as
  // those above.
  EXPECT_EQ((std::vector<int>{rand(), rand(), rand()}), next);
}

}  // namespace
}  // namespace vorn
