#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using LinkWalksTest = ModelTest;

// Each member's links as its list gives them, head first, all members in index order.
std::vector<link*> ListedLinks(const set* s) {
  std::vector<link*> links;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (s->Members[i] == nullptr) continue;
    for (link* l = s->Members[i]->Links; l != nullptr; l = l->Next) links.push_back(l);
  }
  return links;
}

TEST_F(LinkWalksTest, APatternsLinksAreGatheredInListOrderAndPacked) {
  set* in = MakeSet("In", 1, 5);
  set* out = MakeSet("Out", 2, 3);
  ConnectSets(in, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Set, out);
  EXPECT_EQ(g->Links, ListedLinks(out));
  ASSERT_EQ(g->First.size(), 7u);
  for (int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(g->First[i], 5 * i);
    EXPECT_EQ(g->Heads[i], out->Members[i]->Links);
    EXPECT_EQ(g->Packed[i], 1) << i;
  }
  // Sources in the order first met: the head of member 0's list comes from the last input.
  EXPECT_EQ(g->Sources, (std::vector<unit*>{in->Members[4], in->Members[3], in->Members[2],
                                            in->Members[1], in->Members[0]}));
  for (std::size_t e = 0; e < g->Links.size(); ++e)
    EXPECT_EQ(g->Sources[g->Source[e]], g->Links[e]->From);
  EXPECT_FALSE(g->SelfFed);
  EXPECT_TRUE(UpToDate(*g));
  EXPECT_EQ(IncomingLinks(out), g);  // kept, not gathered anew
  EXPECT_EQ(IncomingLinks(nullptr), nullptr);
}

TEST_F(LinkWalksTest, ALinkMadeLaterIsGatheredAndItsMemberIsNoLongerPacked) {
  set* in = MakeSet("In", 1, 4);
  set* out = MakeSet("Out", 1, 3);
  ConnectSets(in, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  CreateLink(1.0f, -1.0f, out->Members[1], in->Members[2], 0.25f);
  EXPECT_FALSE(UpToDate(*g));
  g = IncomingLinks(out);
  EXPECT_TRUE(UpToDate(*g));
  EXPECT_EQ(g->Links, ListedLinks(out));
  EXPECT_EQ(g->CountOf(1), 5);
  EXPECT_EQ(g->Links[g->First[1]]->Weight, 0.25f);
  EXPECT_EQ(g->Packed[0], 1);
  EXPECT_EQ(g->Packed[1], 0);
  EXPECT_EQ(g->Packed[2], 1);
}

TEST_F(LinkWalksTest, LinksFromTwoPatternsOrFromTheSetItselfAreTold) {
  set* a = MakeSet("A", 1, 3);
  set* b = MakeSet("B", 1, 2);
  set* out = MakeSet("Out", 1, 4);
  ConnectSets(a, out, 0.5f, -0.5f);
  ConnectSets(b, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  EXPECT_EQ(g->Links, ListedLinks(out));
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(g->Packed[i], 0) << i;  // two runs, far apart
  EXPECT_FALSE(g->SelfFed);
  ConnectUnits(out->Members[3], out->Members[0], 0.5f, -0.5f);
  EXPECT_TRUE(IncomingLinks(out)->SelfFed);
}

// Networks on which the batch must give what a member-by-member walk gives.
struct network_case {
  std::string name;
  std::function<set*()> make;  // builds the network, gives the set summed
};

std::ostream& operator<<(std::ostream& os, const network_case& c) { return os << c.name; }

class WholeSetWalkTest : public ModelTest, public ::testing::WithParamInterface<network_case> {
 protected:
  // Outputs with many bits, so that any change of order or rounding shows.
  static void FillOutputs(const std::vector<set*>& sets) {
    int k = 1;
    for (set* s : sets) {
      for (int16_t i = 0; i < s->Length; ++i) {
        if (unit* u = s->Members[i]) u->Output = static_cast<float>(std::sin(k++) * 1.7);
      }
    }
  }

  static std::vector<uint32_t> Feature(const set* s, int16_t field) {
    std::vector<uint32_t> bits;
    for (int16_t i = 0; i < s->Length; ++i) {
      if (unit* u = s->Members[i]) bits.push_back(std::bit_cast<uint32_t>(GetUnitParam(u, field)));
    }
    return bits;
  }

  // Every weight into the set, member by member, each list from its head.
  static std::vector<uint32_t> Weights(const set* s) {
    std::vector<uint32_t> bits;
    for (int16_t i = 0; i < s->Length; ++i) {
      if (s->Members[i] == nullptr) continue;
      for (const link* l = s->Members[i]->Links; l != nullptr; l = l->Next)
        bits.push_back(std::bit_cast<uint32_t>(l->Weight));
    }
    return bits;
  }

  static void SetWeights(set* s, const std::vector<uint32_t>& bits) {
    std::size_t e = 0;
    for (int16_t i = 0; i < s->Length; ++i) {
      if (s->Members[i] == nullptr) continue;
      for (link* l = s->Members[i]->Links; l != nullptr; l = l->Next)
        l->Weight = std::bit_cast<float>(bits[e++]);
    }
  }
};

TEST_P(WholeSetWalkTest, PutWeightedSumsGivesEveryBitOfTheMemberByMemberWalk) {
  set* s = GetParam().make();
  std::vector<set*> sets(SetArray, SetArray + currentset);
  sets.push_back(s);  // a part-made set is not registered
  for (int16_t field = 0; field < 5; ++field) {
    FillOutputs(sets);
    for (int16_t i = 0; i < s->Length; ++i) {
      if (unit* u = s->Members[i]) PutUnitParam(u, field, WeightedSum(u));
    }
    const std::vector<uint32_t> expected = Feature(s, field);
    FillOutputs(sets);
    // A stale value in the feature shows a member left out (Output is what the sums read).
    for (int16_t i = 0; i < s->Length && field != 0; ++i) {
      if (unit* u = s->Members[i]) PutUnitParam(u, field, 99.0f);
    }
    PutWeightedSums(s, field);
    EXPECT_EQ(Feature(s, field), expected) << "feature " << field;
  }
}

// The rule MoveIncomingWeights implements, walked plainly: every product and the sum in double,
// left to right, rounded once when stored.
void PlainMove(set* s, const std::vector<double>& factor, double rate, double scale) {
  for (int16_t i = 0; i < s->Length; ++i) {
    if (s->Members[i] == nullptr) continue;
    for (link* l = s->Members[i]->Links; l != nullptr; l = l->Next)
      l->Weight =
          ToFloat(static_cast<double>(l->From->Output) * rate * scale * factor[i] + l->Weight);
  }
}

TEST_P(WholeSetWalkTest, MoveIncomingWeightsGivesEveryBitOfThePlainRule) {
  set* s = GetParam().make();
  std::vector<set*> sets(SetArray, SetArray + currentset);
  sets.push_back(s);
  FillOutputs(sets);
  // Many-bit factors large enough that each step outweighs its weight, so that a step rounded
  // on its own (or formed otherwise) shows; one so large that its member's weights go beyond
  // the float range, to infinities of their steps' signs.
  std::vector<double> factor;
  for (int16_t i = 0; i < s->Length; ++i) factor.push_back(std::exp(-0.37 * i) * 400.0 + 31.0);
  factor.back() = 1e300;
  const double rate = 0.05f;  // a float rate, as an experiment's parameter is
  const double scale = 1.0 - 0.8137;
  for (int step = 0; step < 3; ++step) {
    const std::vector<uint32_t> before = Weights(s);
    PlainMove(s, factor, rate, scale);
    const std::vector<uint32_t> expected = Weights(s);
    SetWeights(s, before);
    MoveIncomingWeights(s, factor.data(), rate, scale);
    ASSERT_EQ(Weights(s), expected) << "step " << step;
  }
}

set* Target(int16_t rows, int16_t columns) { return MakeSet("Out", rows, columns); }

INSTANTIATE_TEST_SUITE_P(
    Networks, WholeSetWalkTest,
    ::testing::Values(network_case{"OnePatternSevenMembers",
                                   [] {
                                     set* out = Target(1, 7);
                                     ConnectSets(MakeSet("In", 3, 3), out, 0.9f, -0.9f);
                                     return out;
                                   }},
                      network_case{"RandomConnections",
                                   [] {
                                     set* out = Target(3, 5);
                                     ConnectSetsRandomly(MakeSet("In", 2, 10), out, 0.5f, 0.9f,
                                                         -0.9f);
                                     return out;
                                   }},
                      network_case{"TwoPatterns",
                                   [] {
                                     set* out = Target(2, 4);
                                     ConnectSets(MakeSet("A", 1, 6), out, 0.9f, -0.9f);
                                     ConnectSets(MakeSet("B", 1, 3), out, 0.9f, -0.9f);
                                     return out;
                                   }},
                      network_case{"FeedsItself",
                                   [] {
                                     set* out = Target(2, 4);
                                     ConnectSets(MakeSet("In", 1, 5), out, 0.9f, -0.9f);
                                     ConnectSets(out, out, 0.9f, -0.9f);
                                     return out;
                                   }},
                      network_case{"ALinkMadeLater",
                                   [] {
                                     set* in = MakeSet("In", 1, 6);
                                     set* out = Target(3, 4);
                                     ConnectSets(in, out, 0.9f, -0.9f);
                                     PutWeightedSums(out, 0);  // gathered before the link is made
                                     CreateLink(1.0f, -1.0f, out->Members[5], in->Members[1],
                                                0.375f);
                                     return out;
                                   }},
                      network_case{"NoLinks", [] { return Target(2, 5); }},
                      network_case{"PartMade",
                                   [] {
                                     set* in = MakeSet("In", 1, 6);
                                     FailAllocationsAfter(5);
                                     set* out = Target(2, 4);  // members 5 to 7 could not be made
                                     FailAllocationsAfter(-1);
                                     for (int16_t i = 0; i < 5; ++i)
                                       ConnectSetToUnit(in, out->Members[i], 0.9f, -0.9f);
                                     return out;
                                   }}),
    [](const ::testing::TestParamInfo<network_case>& param) { return param.param.name; });

TEST_F(LinkWalksTest, PutWeightedSumsIntoNoFeatureOrNoSetChangesNothing) {
  set* in = MakeSet("In", 1, 3);
  set* out = MakeSet("Out", 1, 4);
  ConnectSets(in, out, 0.5f, -0.5f);
  for (int16_t i = 0; i < 3; ++i) in->Members[i]->Output = 1.0f;
  for (int16_t field : {-1, 5, 100}) PutWeightedSums(out, field);
  PutWeightedSums(nullptr, 0);
  MoveIncomingWeights(nullptr, nullptr, 1.0, 1.0);
  for (int16_t i = 0; i < 4; ++i) {
    const unit* u = out->Members[i];
    EXPECT_EQ(u->Output + u->Netinput + u->Free1 + u->Free2 + u->Free3, 0.0f) << i;
  }
}

}  // namespace
}  // namespace vorn
