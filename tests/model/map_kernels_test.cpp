// The whole-map steps against the member-by-member loops that define them, bit for bit, on maps
// made by patterns, at random, with links from a second set and with links made afterwards.
#include "model/map_kernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using MapKernelsTest = ModelTest;

// Comparing bits is stricter than comparing floats: it tells 0 from -0, and it lets two identical
// NaNs match, which == never does.
uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }

// A map of rows x columns fed by `features` inputs, shaped one of several ways; in one of them a
// second set feeds it too, whose links the steps must leave alone.
struct fixture_map {
  set* in;
  set* other;
  set* map;
};

enum class shape { pattern, random_links, made_later, both_ways, two_sources };

// Sets first, then links, then outputs. The made_later shape needs a map of at least two members
// and at least one feature, since it links In member 0 to Map member 1.
fixture_map MakeMap(shape how, int16_t rows, int16_t columns, int16_t features) {
  fixture_map m{};
  m.in = MakeSet("In", 1, features);
  m.other = MakeSet("Other", 1, 2);
  m.map = MakeSet("Map", rows, columns);
  switch (how) {
    case shape::pattern: ConnectSets(m.in, m.map, 1.0f, -1.0f); break;
    case shape::random_links: ConnectSetsRandomly(m.in, m.map, 0.7f, 1.0f, -1.0f); break;
    case shape::made_later:
      ConnectSets(m.in, m.map, 1.0f, -1.0f);
      // Gives member 1 a second link from In member 0, so its list is one longer than the others'
      // and one feature counts twice in its distance.
      CreateLink(1.0f, -1.0f, m.map->Members[1], m.in->Members[0], 0.25f);
      break;
    case shape::both_ways: DoubleConnectSets(m.in, m.map, 1.0f, -1.0f, 1.0f, -1.0f); break;
    case shape::two_sources:
      ConnectSets(m.in, m.map, 1.0f, -1.0f);
      ConnectSets(m.other, m.map, 1.0f, -1.0f);
      break;
  }
  for (int16_t k = 0; k < features; ++k)
    m.in->Members[k]->Output = static_cast<float>(myrandom(1.0f, -1.0f));
  // Not 0, so that a link from Other wrongly taken into a distance would as a rule change the
  // result.
  for (unit* u : {m.other->Members[0], m.other->Members[1]}) u->Output = 0.5f;
  return m;
}

// Every weight of the map, members in order, each list from its head.
std::vector<uint32_t> WeightBits(const set* map) {
  std::vector<uint32_t> bits;
  for (int16_t i = 0; i < map->Length; ++i) {
    for (const link* l = map->Members[i]->Links; l != nullptr; l = l->Next)
      bits.push_back(Bits(l->Weight));
  }
  return bits;
}

// Calls `each` with every link of the map's member i from `from`, in list order.
void ForLinksFrom(const set* map, int16_t i, const set* from,
                  const std::function<void(link*)>& each) {
  for (link* l = map->Members[i]->Links; l != nullptr; l = l->Next) {
    if (l->From->Set == from) each(l);
  }
}

const shape every_shape[] = {shape::pattern, shape::random_links, shape::made_later,
                             shape::both_ways, shape::two_sources};

TEST_F(MapKernelsTest, DistancesAreThoseOfTheMemberByMemberLoop) {
  for (const shape how : every_shape) {
    ResetModel();
    const fixture_map m = MakeMap(how, 5, 7, 13);
    // A sum of squares is never negative, so a -1 left in place shows an entry that was not
    // written.
    std::vector<float> out(35, -1.0f);
    SquaredDistances(m.map, m.in, out.data());
    int16_t nearest = -1;
    for (int16_t i = 0; i < 35; ++i) {
      float d = 0.0f;
      ForLinksFrom(m.map, i, m.in, [&d](link* l) {
        const float t = l->From->Output - l->Weight;
        d = d + t * t;
      });
      ASSERT_EQ(Bits(out[i]), Bits(d)) << static_cast<int>(how) << " member " << i;
      // The strict comparison keeps the lower index on a tie. The assertion above has already
      // shown out[nearest] equal to the plain distance.
      if (nearest < 0 || d < out[nearest]) nearest = i;
    }
    EXPECT_EQ(NearestMember(m.map, m.in), nearest);
  }
}

// The distances as the member-by-member loop gives them.
std::vector<uint32_t> PlainDistanceBits(const fixture_map& m) {
  std::vector<uint32_t> bits;
  for (int16_t i = 0; i < m.map->Length; ++i) {
    float d = 0.0f;
    ForLinksFrom(m.map, i, m.in, [&d](link* l) {
      const float t = l->From->Output - l->Weight;
      d = d + t * t;
    });
    bits.push_back(Bits(d));
  }
  return bits;
}

std::vector<uint32_t> DistanceBits(const fixture_map& m) {
  std::vector<float> out(static_cast<std::size_t>(m.map->Length));
  SquaredDistances(m.map, m.in, out.data());
  std::vector<uint32_t> bits;
  for (float d : out) bits.push_back(Bits(d));
  return bits;
}

TEST_F(MapKernelsTest, LinksMadeBetweenCallsAreTakenIn) {
  const fixture_map m = MakeMap(shape::pattern, 4, 6, 20);
  // This first call comes before the extra links, so anything the step might keep about the map's
  // links would be out of date at the next one.
  ASSERT_EQ(DistanceBits(m), PlainDistanceBits(m));
  // One more link from the source, then one from elsewhere, which the distances leave out.
  CreateLink(1.0f, -1.0f, m.map->Members[3], m.in->Members[5], 0.75f);
  EXPECT_EQ(DistanceBits(m), PlainDistanceBits(m));
  CreateLink(1.0f, -1.0f, m.map->Members[4], m.other->Members[0], -0.5f);
  EXPECT_EQ(DistanceBits(m), PlainDistanceBits(m));
  std::vector<float> pull(24, 0.5f);
  MoveTowardSource(m.map, m.in, pull.data());
  // Had this link been moved like the rest, it would now be -0.5 + 0.5 x (0.5 - -0.5) = 0.
  EXPECT_EQ(GetLink(m.other->Members[0], m.map->Members[4])->Weight, -0.5f);
}

TEST_F(MapKernelsTest, TheNearestMemberIsTheFirstOfTheSmallestAndNeverANullOrNaNOne) {
  const fixture_map m = MakeMap(shape::two_sources, 1, 4, 2);
  const float weights[4][2] = {{0.9f, 0.9f}, {0.1f, 0.2f}, {0.1f, 0.2f}, {0.0f, 0.0f}};
  for (int16_t i = 0; i < 4; ++i) {
    // Only the links from In are set; those from Other keep their random weights and must not sway
    // the choice.
    ForLinksFrom(m.map, i, m.in, [&](link* l) { l->Weight = weights[i][l->From->Index]; });
  }
  m.in->Members[0]->Output = 0.1f;
  m.in->Members[1]->Output = 0.2f;
  // Members 1 and 2 both match the input exactly, at distance 0, and the lower index wins. Member
  // 3 is at 0.01 + 0.04 = 0.05.
  EXPECT_EQ(NearestMember(m.map, m.in), 1);
  // One NaN weight makes the whole distance of member 1 NaN, so the choice passes to member 2, its
  // equal until now.
  GetLink(m.in->Members[0], m.map->Members[1])->Weight = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(NearestMember(m.map, m.in), 2);
  EXPECT_EQ(NearestMember(nullptr, m.in), -1);
  EXPECT_EQ(NearestMember(m.map, nullptr), -1);
}

TEST_F(MapKernelsTest, MovesAreThoseOfTheMemberByMemberLoop) {
  for (const shape how : every_shape) {
    ResetModel();
    const fixture_map m = MakeMap(how, 4, 9, 11);
    std::vector<float> factor(36);
    // Members 0, 5, 10 and so on get a factor of 0, which the plain loop skips, leaving their
    // weights untouched to the bit.
    for (std::size_t i = 0; i < factor.size(); ++i)
      factor[i] = i % 5 == 0 ? 0.0f : static_cast<float>(myrandom(1.0f, 0.0f));
    // Member 7 is not among the zeros. An infinite factor drives its weights to an infinity, or to
    // NaN where input and weight are equal, and the step must give the same bits.
    factor[7] = std::numeric_limits<float>::infinity();
    // The plain loop first, on the same weights, then back.
    const std::vector<uint32_t> before = WeightBits(m.map);
    std::vector<float> kept;
    for (int16_t i = 0; i < 36; ++i) {
      // Saved before the factor is looked at, so skipped members are in the list too and the
      // restoring loop can walk every link with one running index.
      for (link* l = m.map->Members[i]->Links; l != nullptr; l = l->Next) kept.push_back(l->Weight);
      if (factor[i] == 0.0f) continue;
      ForLinksFrom(m.map, i, m.in, [&](link* l) {
        l->Weight = l->Weight + factor[i] * (l->From->Output - l->Weight);
      });
    }
    const std::vector<uint32_t> plain = WeightBits(m.map);
    std::size_t k = 0;
    for (int16_t i = 0; i < 36; ++i) {
      for (link* l = m.map->Members[i]->Links; l != nullptr; l = l->Next) l->Weight = kept[k++];
    }
    // Both ways must start from the same weights; without this check a faulty restore would look
    // like a fault in the step.
    ASSERT_EQ(WeightBits(m.map), before);
    MoveTowardSource(m.map, m.in, factor.data());
    EXPECT_EQ(WeightBits(m.map), plain) << static_cast<int>(how);
  }
}

TEST_F(MapKernelsTest, BatchMeansWeighTheRowsEachMemberWon) {
  // Two members, two features: member 0 wins rows (1, 2) and (3, 4), member 1 wins (10, 20).
  set* in = MakeSet("In", 1, 2);
  set* map = MakeSet("Map", 1, 3);
  ConnectSets(in, map, 1.0f, -1.0f);
  batch_sums sums;
  StartBatchSums(sums, map, in);
  const float rows[3][2] = {{1, 2}, {3, 4}, {10, 20}};
  const int16_t winners[3] = {0, 0, 1};
  for (int r = 0; r < 3; ++r) {
    in->Members[0]->Output = rows[r][0];
    in->Members[1]->Output = rows[r][1];
    AddToBatchSums(sums, winners[r], in);
  }
  AddToBatchSums(sums, 3, in);  // outside the map: nothing
  // One row per map member, one column per feature: member 0 has 1 + 3 = 4 and 2 + 4 = 6, member 1
  // has 10 and 20, and member 2, which won nothing, has zeros.
  EXPECT_EQ(sums.Sums, (std::vector<float>{4, 6, 10, 20, 0, 0}));
  EXPECT_EQ(sums.Counts, (std::vector<float>{2, 1, 0}));
  // Member 0 sees itself alone, member 1 both, member 2 no member that won a row.
  const float h[9] = {1, 0, 0, 1, 1, 0, 0, 0, 1};
  const float kept = map->Members[2]->Links->Weight;
  PutBatchMeans(map, in, sums, h);
  EXPECT_EQ(GetLink(in->Members[0], map->Members[0])->Weight, 2.0f);
  EXPECT_EQ(GetLink(in->Members[1], map->Members[0])->Weight, 3.0f);
  // Row 1 of h weighs members 0 and 1 alike: (4 + 10) / (2 + 1), and for the other feature (6 +
  // 20) / 3.
  EXPECT_EQ(GetLink(in->Members[0], map->Members[1])->Weight, 14.0f / 3.0f);
  EXPECT_EQ(GetLink(in->Members[1], map->Members[1])->Weight, 26.0f / 3.0f);
  // Member 2 sees only itself and its count is 0, so there is nothing to divide by and its weight
  // stays.
  EXPECT_EQ(map->Members[2]->Links->Weight, kept);
}

TEST_F(MapKernelsTest, BatchMeansAreThoseOfTheMemberByMemberLoop) {
  for (const shape how : every_shape) {
    ResetModel();
    const fixture_map m = MakeMap(how, 3, 5, 9);
    batch_sums sums;
    StartBatchSums(sums, m.map, m.in);
    for (int r = 0; r < 40; ++r) {
      for (int16_t k = 0; k < 9; ++k)
        m.in->Members[k]->Output = static_cast<float>(myrandom(1.0f, -1.0f));
      AddToBatchSums(sums, static_cast<int16_t>(random(15)), m.in);
    }
    std::vector<float> h(15 * 15);
    for (float& x : h) x = static_cast<float>(myrandom(1.0f, 0.0f));
    std::vector<std::vector<float>> means(15);
    for (int16_t i = 0; i < 15; ++i) {
      std::vector<float> num(9, 0.0f);
      float den = 0.0f;
      for (int16_t j = 0; j < 15; ++j) {
        // Row i of h holds the factors of member i for the sums of every member j. Adding in
        // rising j, in float, fixes the rounding that the step has to reproduce.
        for (int16_t k = 0; k < 9; ++k) num[k] = num[k] + h[i * 15 + j] * sums.Sums[j * 9 + k];
        den = den + h[i * 15 + j] * sums.Counts[j];
      }
      for (int16_t k = 0; k < 9; ++k) means[i].push_back(num[k] / den);
    }
    PutBatchMeans(m.map, m.in, sums, h.data());
    for (int16_t i = 0; i < 15; ++i) {
      ForLinksFrom(m.map, i, m.in, [&](link* l) {
        // An ASSERT returns only from the lambda, so the remaining links are still checked after a
        // failure. In the made_later shape both links from In member 0 must receive the same mean.
        ASSERT_EQ(Bits(l->Weight), Bits(means[i][l->From->Index])) << static_cast<int>(how);
      });
    }
  }
}

}  // namespace
}  // namespace vorn
