// The packed links of a set and the batched weighted sums, against the member-by-member walk.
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

// Every member's links as the gathering's runs give them, members in index order.
std::vector<link*> GatheredLinks(const incoming_links& g) {
  std::vector<link*> links;
  for (std::size_t i = 0; i < g.RunStart.size(); ++i) {
    for (int32_t r = g.RunStart[i]; r < g.RunStart[i] + g.RunCount[i]; ++r) {
      const link_run& run = g.Runs[r];
      for (int32_t k = 0; k < run.Count; ++k) links.push_back(g.LinkIn(run, k));
    }
  }
  return links;
}

// A full connection lays its links out source-major: each member's list is one run, a link a
// set's length below the one before, and the members take lanes side by side.
TEST_F(LinkWalksTest, APatternsLinksAreGatheredInListOrderAsOneRunEachMembersInLanes) {
  set* in = MakeSet("In", 1, 5);
  set* out = MakeSet("Out", 2, 3);
  ConnectSets(in, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Set, out);
  EXPECT_EQ(GatheredLinks(*g), ListedLinks(out));
  EXPECT_EQ(g->Links, 30);
  for (int16_t i = 0; i < 6; ++i) {
    ASSERT_EQ(g->RunCount[i], 1) << i;
    const link_run& run = g->Runs[g->RunStart[i]];
    EXPECT_EQ(run.Head, out->Members[i]->Links) << i;
    EXPECT_EQ(run.Index, 0) << i;
    EXPECT_EQ(run.Stride, 6) << i;
    EXPECT_EQ(g->CountOf(i), 5) << i;
    EXPECT_EQ(g->InOrder[i], 0) << i;  // not one record a link
    EXPECT_EQ(g->LaneEnd[i], 6) << i;
    EXPECT_EQ(g->Heads[i], out->Members[i]->Links);
  }
  // Sources in the order first met: the head of member 0's list comes from the last input.
  EXPECT_EQ(g->Sources, (std::vector<unit*>{in->Members[4], in->Members[3], in->Members[2],
                                            in->Members[1], in->Members[0]}));
  EXPECT_TRUE(g->Loose.empty());
  EXPECT_FALSE(g->SelfFed);
  EXPECT_TRUE(UpToDate(*g));
  EXPECT_EQ(IncomingLinks(out), g);  // kept, not gathered anew
  EXPECT_EQ(IncomingLinks(nullptr), nullptr);
}

// A link made later lies far from its member's other links: that member alone is gathered
// again, its new link in a loose run before its packed one.
TEST_F(LinkWalksTest, ALinkMadeLaterIsGatheredWithItsMemberAlone) {
  set* in = MakeSet("In", 1, 4);
  set* out = MakeSet("Out", 1, 3);
  ConnectSets(in, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  const std::vector<int32_t> starts = g->RunStart;
  CreateLink(1.0f, -1.0f, out->Members[1], in->Members[2], 0.25f);
  EXPECT_FALSE(UpToDate(*g));
  g = IncomingLinks(out);
  EXPECT_TRUE(UpToDate(*g));
  EXPECT_EQ(GatheredLinks(*g), ListedLinks(out));
  EXPECT_EQ(g->Links, 13);
  EXPECT_EQ(g->CountOf(1), 5);
  EXPECT_EQ(g->RunStart[0], starts[0]);
  EXPECT_EQ(g->RunStart[2], starts[2]);
  EXPECT_EQ(g->RunStart[1], 3);  // after the three runs of the first gathering
  ASSERT_EQ(g->RunCount[1], 2);
  const link_run& loose = g->Runs[g->RunStart[1]];
  EXPECT_EQ(loose.Head, nullptr);
  EXPECT_EQ(loose.Count, 1);
  EXPECT_EQ(g->Loose[loose.Index]->Weight, 0.25f);
  // The new link is member 1's own; the connection's runs are still lanes of all three.
  EXPECT_EQ(g->LaneEnd, (std::vector<int16_t>{3, 3, 3}));
  EXPECT_EQ(g->LaneRuns, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(LinkWalksTest, LinksFromTwoPatternsOrFromTheSetItselfAreTold) {
  set* a = MakeSet("A", 1, 5);
  set* b = MakeSet("B", 1, 4);
  set* out = MakeSet("Out", 1, 4);
  set* other = MakeSet("Other", 1, 1);
  ConnectSets(a, out, 0.5f, -0.5f);
  CreateLink(0.5f, -0.5f, other->Members[0], a->Members[0], 0.5f);  // one link between
  ConnectSets(b, out, 0.5f, -0.5f);
  const incoming_links* g = IncomingLinks(out);
  EXPECT_EQ(GatheredLinks(*g), ListedLinks(out));
  // Two runs each, apart, B's first; each member's k-th link from the same source still, so
  // the members are lanes.
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g->RunCount[i], 2) << i;
    EXPECT_EQ(g->LaneEnd[i], 4) << i;
  }
  EXPECT_EQ(g->Sources.size(), 9u);
  EXPECT_FALSE(g->SelfFed);
  ConnectUnits(out->Members[3], out->Members[0], 0.5f, -0.5f);
  EXPECT_TRUE(IncomingLinks(out)->SelfFed);
}

// Runs too short to pay go loose, and a run whose sources do not follow Sources says so.
TEST_F(LinkWalksTest, ShortRunsGoLooseAndRunsOutOfOrderAreMarked) {
  set* in = MakeSet("In", 1, 6);
  set* out = MakeSet("Out", 1, 2);
  ConnectSets(in, out, 0.5f, -0.5f);  // member 0 lists the inputs 5 to 0
  // Member 1 gets six links from the inputs in another order, one after the other in memory.
  for (int16_t f : {0, 2, 1, 3, 5, 4})
    CreateLink(0.5f, -0.5f, out->Members[1], in->Members[f], 0.125f);
  // Two links made apart, into member 0: each one a loose run of its own length.
  set* other = MakeSet("Other", 1, 1);
  CreateLink(0.5f, -0.5f, out->Members[0], in->Members[1], 0.5f);
  CreateLink(0.5f, -0.5f, other->Members[0], in->Members[1], 0.5f);
  CreateLink(0.5f, -0.5f, out->Members[0], in->Members[2], 0.5f);
  const incoming_links* g = IncomingLinks(out);
  EXPECT_EQ(GatheredLinks(*g), ListedLinks(out));
  ASSERT_EQ(g->RunCount[0], 2);
  EXPECT_EQ(g->Runs[g->RunStart[0]].Head, nullptr);  // the two lone links, in one loose run
  EXPECT_EQ(g->Runs[g->RunStart[0]].Count, 2);
  // The pattern's run, its sources the first met, though its first link is member 0's third.
  EXPECT_EQ(g->Runs[g->RunStart[0] + 1].Index, 0);
  ASSERT_GE(g->RunCount[1], 1);
  EXPECT_EQ(g->Runs[g->RunStart[1]].Index, -1);
  EXPECT_EQ(g->InOrder, (std::vector<uint8_t>{0, 0}));
}

// The gathering in use by an experiment that grows its network run after run: members gathered
// again leave their old runs unused until the tables are packed anew, which keeps them small.
TEST_F(LinkWalksTest, TablesArePackedAnewAsMembersAreGatheredAgain) {
  set* in = MakeSet("In", 1, 8);
  set* out = MakeSet("Out", 1, 10);
  ConnectSets(in, out, 0.5f, -0.5f);
  for (int round = 0; round < 50; ++round) {
    CreateLink(0.5f, -0.5f, out->Members[round % 10], in->Members[round % 8], 0.5f);
    const incoming_links* g = IncomingLinks(out);
    ASSERT_EQ(GatheredLinks(*g), ListedLinks(out)) << round;
    EXPECT_LE(g->UnusedRuns, static_cast<int32_t>(g->Runs.size()) / 2 + 2) << round;
    EXPECT_LE(g->Runs.size(), 40u) << round;
  }
}

TEST_F(LinkWalksTest, TheJournalTellsWhichUnitsGotLinksSinceACount) {
  set* in = MakeSet("In", 1, 3);
  set* out = MakeSet("Out", 1, 4);
  unit** m = out->Members;
  const uint64_t start = LinksMade();
  ConnectSets(in, out, 0.5f, -0.5f);  // one stretch of three links per member
  EXPECT_EQ(LinksMade(), start + 12);
  std::vector<unit*> units;
  ASSERT_TRUE(UnitsLinkedSince(start, units));
  EXPECT_EQ(units, (std::vector<unit*>{m[0], m[1], m[2], m[3]}));

  const uint64_t mid = LinksMade();
  units.clear();
  ASSERT_TRUE(UnitsLinkedSince(mid, units));
  EXPECT_TRUE(units.empty());
  CreateLink(1.0f, -1.0f, m[2], in->Members[0], 0.5f);
  CreateLink(1.0f, -1.0f, m[2], in->Members[1], 0.5f);
  CreateLink(1.0f, -1.0f, m[0], in->Members[1], 0.5f);
  struct since_case {
    uint64_t since;
    std::vector<unit*> units;
  };
  // A count within a stretch still lists that stretch's unit; units are appended.
  for (const since_case& c : {since_case{mid, {m[2], m[0]}}, since_case{mid + 1, {m[2], m[0]}},
                              since_case{mid + 2, {m[0]}}, since_case{mid + 3, {}}}) {
    units.assign(1, in->Members[2]);
    ASSERT_TRUE(UnitsLinkedSince(c.since, units)) << c.since - mid;
    units.erase(units.begin());
    EXPECT_EQ(units, c.units) << c.since - mid;
  }

  // More stretches than the journal keeps: a count from before them is no longer answered,
  // and a gathering from before them still finds every change.
  const incoming_links* g = IncomingLinks(out);
  const uint64_t before = LinksMade();
  for (int k = 0; k <= journal_stretches; ++k)
    CreateLink(1.0f, -1.0f, m[k % 2 == 0 ? 1 : 3], in->Members[k % 3], 0.5f);
  units.clear();
  EXPECT_FALSE(UnitsLinkedSince(before, units));
  EXPECT_TRUE(units.empty());
  ASSERT_TRUE(UnitsLinkedSince(before + 1, units));
  EXPECT_EQ(units.size(), static_cast<std::size_t>(journal_stretches));
  g = IncomingLinks(out);
  EXPECT_TRUE(UpToDate(*g));
  EXPECT_EQ(GatheredLinks(*g), ListedLinks(out));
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

// The walks beneath the map rules over every link into the set: the squared distances of each
// member's weights to their sources' Outputs, and the pull of its weights toward them, each
// against its member-by-member loop.
TEST_P(WholeSetWalkTest, DistancesGiveEveryBitOfTheMemberByMemberWalk) {
  set* s = GetParam().make();
  std::vector<set*> sets(SetArray, SetArray + currentset);
  sets.push_back(s);
  FillOutputs(sets);
  std::vector<uint32_t> expected;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (s->Members[i] == nullptr) continue;
    float d = 0.0f;
    for (const link* l = s->Members[i]->Links; l != nullptr; l = l->Next) {
      const float t = l->From->Output - l->Weight;
      d = d + t * t;
    }
    expected.push_back(std::bit_cast<uint32_t>(d));
  }
  const incoming_links& in = *IncomingLinks(s);
  std::vector<float> out(static_cast<std::size_t>(s->Length), 99.0f);
  WalkMembers(in, SourceOutputsOf(in), true, out.data());
  std::vector<uint32_t> walked;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (s->Members[i] != nullptr) walked.push_back(std::bit_cast<uint32_t>(out[i]));
  }
  EXPECT_EQ(walked, expected);
}

// Factors of 0 and -0 among the others, at either end of a run of members and inside it, leave
// their members alone; the others move every weight in float.
TEST_P(WholeSetWalkTest, PullIncomingWeightsGivesEveryBitOfThePlainRule) {
  set* s = GetParam().make();
  std::vector<set*> sets(SetArray, SetArray + currentset);
  sets.push_back(s);
  FillOutputs(sets);
  const float factors[] = {0.0f, 0.3f, 0.75f, -0.0f, 1.0f, 0.0f, 2.5f, 0.125f, -0.5f, 0.9f, 0.0f};
  std::vector<float> factor;
  for (int16_t i = 0; i < s->Length; ++i) factor.push_back(factors[(i * 7 + i / 11) % 11]);
  if (!factor.empty()) factor.back() = 0.0f;
  const std::vector<uint32_t> before = Weights(s);
  for (int16_t i = 0; i < s->Length; ++i) {
    if (s->Members[i] == nullptr || factor[i] == 0.0f) continue;
    for (link* l = s->Members[i]->Links; l != nullptr; l = l->Next)
      l->Weight = l->Weight + factor[i] * (l->From->Output - l->Weight);
  }
  const std::vector<uint32_t> expected = Weights(s);
  SetWeights(s, before);
  const incoming_links& in = *IncomingLinks(s);
  PullIncomingWeights(in, SourceOutputsOf(in), factor.data());
  EXPECT_EQ(Weights(s), expected);
}

set* Target(int16_t rows, int16_t columns) { return MakeSet("Out", rows, columns); }

INSTANTIATE_TEST_SUITE_P(
    Networks, WholeSetWalkTest,
    ::testing::Values(
        network_case{"OnePatternSevenMembers",
                     [] {
                       set* out = Target(1, 7);
                       ConnectSets(MakeSet("In", 3, 3), out, 0.9f, -0.9f);
                       return out;
                     }},
        network_case{"RandomConnections",
                     [] {
                       set* out = Target(3, 5);
                       ConnectSetsRandomly(MakeSet("In", 2, 10), out, 0.5f, 0.9f, -0.9f);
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
                       CreateLink(1.0f, -1.0f, out->Members[5], in->Members[1], 0.375f);
                       return out;
                     }},
        // Links made into the first, a middle and the last member after the set was gathered:
        // each lies where its member's other links do not, and breaks the members into
        // shorter runs of lanes.
        network_case{"LinksMadeLaterIntoFirstMiddleAndLast",
                     [] {
                       set* in = MakeSet("In", 1, 6);
                       set* out = Target(3, 4);
                       ConnectSets(in, out, 0.9f, -0.9f);
                       PutWeightedSums(out, 0);
                       for (int16_t m : {0, 11, 6})
                         CreateLink(1.0f, -1.0f, out->Members[m], in->Members[m % 6], 0.375f);
                       return out;
                     }},
        // Links made later into three members in turn: each has a run of its own, its links
        // three records apart, beside the others' as the connection's runs are.
        network_case{"LinksMadeLaterInTurns",
                     [] {
                       set* in = MakeSet("In", 1, 6);
                       set* out = Target(2, 5);
                       ConnectSets(in, out, 0.9f, -0.9f);
                       for (int16_t f = 0; f < 5; ++f) {
                         for (int16_t m : {3, 4, 5})
                           CreateLink(1.0f, -1.0f, out->Members[m], in->Members[f], 0.125f * m);
                       }
                       return out;
                     }},
        // A connection into members of which some have links already, at their lists' ends.
        network_case{"LinksMadeBeforeIntoSomeMembers",
                     [] {
                       set* in = MakeSet("In", 1, 7);
                       set* out = Target(3, 3);
                       for (int16_t m : {2, 5, 6})
                         CreateLink(1.0f, -1.0f, out->Members[m], in->Members[m], 0.125f * m);
                       ConnectSets(in, out, 0.9f, -0.9f);
                       return out;
                     }},
        // A connection cut back in the middle of a member's links, after it was gathered.
        network_case{"ConnectionCutBack",
                     [] {
                       set* in = MakeSet("In", 1, 6);
                       set* out = Target(3, 4);
                       ConnectSets(in, out, 0.9f, -0.9f);
                       PutWeightedSums(out, 0);
                       UnmakeLinksAfter(5 * 6 + 2);
                       return out;
                     }},
        // Two patterns with a link made between them: two runs a member, lanes still.
        network_case{"TwoPatternsApart",
                     [] {
                       set* out = Target(3, 7);
                       set* a = MakeSet("A", 1, 5);
                       ConnectSets(a, out, 0.9f, -0.9f);
                       CreateLink(1.0f, -1.0f, MakeSet("Other", 1, 1)->Members[0], a->Members[0],
                                  0.5f);
                       ConnectSets(MakeSet("B", 2, 3), out, 0.9f, -0.9f);
                       return out;
                     }},
        // More members side by side than the lane walks take in one tile.
        network_case{"MoreMembersThanATile",
                     [] {
                       set* out = Target(50, 45);
                       ConnectSets(MakeSet("In", 1, 3), out, 0.9f, -0.9f);
                       return out;
                     }},
        network_case{"NoLinks", [] { return Target(2, 5); }},
        // Large enough to be walked by several threads (with members whose links
        // straddle two chunks of link records, and with loose links).
        network_case{"ManyInputs",
                     [] {
                       set* out = Target(100, 100);
                       const auto inputs =
                           static_cast<int16_t>(parallel_walk_links / out->Length + 7);
                       ConnectSets(MakeSet("In", 1, inputs), out, 0.9f, -0.9f);
                       return out;
                     }},
        // A map of 25 x 15 large enough for several threads (its inputs follow the
        // threshold), members left over from every register width, and one member out of step
        // in the middle of a thread's part.
        network_case{"LargeMapALinkMadeLater",
                     [] {
                       set* in =
                           MakeSet("In", 1, static_cast<int16_t>(parallel_walk_links / 375 + 7));
                       set* out = Target(25, 15);
                       ConnectSets(in, out, 0.9f, -0.9f);
                       PutWeightedSums(out, 0);
                       CreateLink(1.0f, -1.0f, out->Members[203], in->Members[9], 0.375f);
                       return out;
                     }},
        network_case{"LargeFeedsItself",
                     [] {
                       set* out = Target(1, 600);
                       ConnectSets(MakeSet("In", 1, 600), out, 0.9f, -0.9f);
                       ConnectSets(out, out, 0.9f, -0.9f);
                       return out;
                     }},
        network_case{"LargeRandom",
                     [] {
                       set* out = Target(40, 30);
                       ConnectSetsRandomly(MakeSet("In", 1, 400), out, 0.6f, 0.9f, -0.9f);
                       ConnectSets(MakeSet("More", 1, 300), out, 0.9f, -0.9f);
                       return out;
                     }},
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
