// Making links: one at a time, the connection patterns, their draws and limits, and finding
// a link.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

// The tests join small sets with CreateLink or a connection pattern, then check the link lists
// held by the targets, the weights and the running count nr_all_links. Random weights are checked
// by replay: a test runs the pattern, puts the generator back to the seed the pattern started
// from, and draws again in the pattern's own loop order. A replay therefore has to make the same
// calls in the same order, including draws whose value is not used. Error messages are compared as
// captured text. The last test keeps its own list of links beside the making order while links are
// made and taken back.
class LinksTest : public ModelTest {
 protected:
  // The generator as the patterns find it after seeding from the test clock.
  static void SeedLikeTheClock() { srand(static_cast<unsigned>(test_seconds & 0xFFFF)); }

  // Runs `make` and gives what it wrote to the standard output.
  template <typename F>
  static std::string Printed(F make) {
    ::testing::internal::CaptureStdout();
    make();
    // Flushes while the capture is still on, so that buffered text lands in this result and not in
    // later output.
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(LinksTest, CreateLinkPutsTheNewLinkAtTheHeadOfItsTarget) {
  set* s = MakeSet("S", 1, 3);
  unit* to = s->Members[0];
  // CreateLink takes the target before the source, while ConnectUnits and GetLink take the source
  // first.
  CreateLink(0.5f, -0.5f, to, s->Members[1], 0.25f);
  CreateLink(0.5f, -0.5f, to, s->Members[2], -0.125f);
  EXPECT_EQ(nr_all_links, 2);
  link* head = to->Links;
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->From, s->Members[2]);
  EXPECT_EQ(head->To, to);
  EXPECT_EQ(head->Weight, -0.125f);
  EXPECT_EQ(head->Free1, 0.0f);
  EXPECT_EQ(head->Free2, 0.0f);
  EXPECT_EQ(head->Free3, 1.0f);
  EXPECT_EQ(head->Next->From, s->Members[1]);
  EXPECT_EQ(head->Next->Next, nullptr);
  EXPECT_EQ(s->Members[1]->Links, nullptr);  // the source holds nothing
}

// The limits and the draw r handed to CreateLink, with the weight the link must end up with.
struct weight_case {
  float hi;
  float lo;
  float r;
  float weight;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// raw bytes.
std::ostream& operator<<(std::ostream& os, const weight_case& c) {
  return os << c.hi << " to " << c.lo;
}

class CreateLinkWeightTest : public LinksTest, public ::testing::WithParamInterface<weight_case> {};

TEST_P(CreateLinkWeightTest, TakesTheDrawOnlyWhenTheLimitsAreInOrder) {
  const weight_case c = GetParam();
  set* s = MakeSet("S", 1, 2);
  CreateLink(c.hi, c.lo, s->Members[0], s->Members[1], c.r);
  EXPECT_EQ(s->Members[0]->Links->Weight, c.weight);
}

// With 0.5 over -0.5 the draw 0.3 is kept. Equal limits give 0.5 in its place, and the inverted
// pair gives -0.1, the first argument, even though it is the smaller number.
INSTANTIATE_TEST_SUITE_P(Limits, CreateLinkWeightTest,
                         ::testing::Values(weight_case{0.5f, -0.5f, 0.3f, 0.3f},
                                           weight_case{0.5f, 0.5f, 0.3f, 0.5f},
                                           weight_case{-0.1f, 0.1f, 0.3f, -0.1f}));

// A missing unit is reported in print alone: error stays 0, whereas a failed allocation sets it to
// 1.
TEST_F(LinksTest, CreateLinkReportsAMissingUnitAndMakesNothing) {
  set* s = MakeSet("S", 1, 1);
  const std::string printed = Printed([&] {
    CreateLink(1.0f, 0.0f, s->Members[0], nullptr, 0.5f);
    CreateLink(1.0f, 0.0f, nullptr, s->Members[0], 0.5f);
  });
  EXPECT_EQ(printed,
            "CreateLink: From or To is not a unit!\nCreateLink: From or To is not a unit!\n");
  EXPECT_EQ(nr_all_links, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(s->Members[0]->Links, nullptr);
}

TEST_F(LinksTest, ALinkThatCannotBeAllocatedSetsErrorAndThePatternGoesOn) {
  set* from = MakeSet("From", 1, 3);
  set* to = MakeSet("To", 1, 1);
  // Set after both sets exist, since making sets allocates too. One allocation succeeds, so the
  // first of the three sources is linked and the other two each print the message.
  FailAllocationsAfter(1);
  const std::string printed = Printed([&] { ConnectSets(from, to, 0.5f, 0.5f); });
  EXPECT_EQ(printed,
            "CreateLink: NOT ENOUGH MEMORY TO CREATE LINK!\n"
            "CreateLink: NOT ENOUGH MEMORY TO CREATE LINK!\n");
  EXPECT_EQ(error, 1);
  EXPECT_EQ(nr_all_links, 1);
  EXPECT_EQ(LinkSources(to->Members[0]), std::vector<unit*>{from->Members[0]});

  // Lifts the limit, so the next link succeeds and the count goes from 1 to 2.
  FailAllocationsAfter(-1);
  ConnectUnits(from->Members[1], to->Members[0], 0.5f, 0.5f);
  EXPECT_EQ(nr_all_links, 2);
  EXPECT_EQ(error, 1);  // never reset
}

TEST_F(LinksTest, ConnectSetsLinksEverySourceToEveryTargetLastSourceFirst) {
  set* in = MakeSet("In", 2, 15);
  set* out = MakeSet("Out", 10, 10);
  ConnectSets(in, out, 0.01f, -0.01f);
  // 2 x 15 sources times 10 x 10 targets.
  EXPECT_EQ(nr_all_links, 3000);
  std::vector<unit*> newest_first;
  // New links go to the head of the list, so source 29, linked last, is expected first.
  for (int16_t i = 29; i >= 0; --i) newest_first.push_back(in->Members[i]);
  for (int16_t t = 0; t < out->Length; ++t) {
    ASSERT_EQ(LinkSources(out->Members[t]), newest_first) << "target " << t;
    for (const link* l = out->Members[t]->Links; l != nullptr; l = l->Next) {
      ASSERT_EQ(l->To, out->Members[t]);
      ASSERT_GE(l->Weight, -0.01f);
      ASSERT_LE(l->Weight, 0.01f);
    }
  }
  for (int16_t i = 0; i < in->Length; ++i) EXPECT_EQ(in->Members[i]->Links, nullptr);
}

TEST_F(LinksTest, ConnectSetsSeedsOnceAndDrawsEachWeightRightBeforeItsLink) {
  set* in = MakeSet("In", 1, 2);
  set* out = MakeSet("Out", 1, 2);
  // An arbitrary seed: if ConnectSets did not seed the generator itself, the replay below would
  // not match.
  srand(999);  // whatever came before does not matter
  ConnectSets(in, out, 0.5f, -0.5f);
  // The replay has targets outside and sources inside, one draw per link: source 0 then source 1
  // into target 0, and the same again for target 1.
  SeedLikeTheClock();
  for (int16_t t = 0; t < 2; ++t) {
    for (int16_t f = 0; f < 2; ++f) {
      EXPECT_EQ(GetLink(in->Members[f], out->Members[t])->Weight, myrandom(0.5f, -0.5f)) << t << f;
    }
  }
}

TEST_F(LinksTest, PatternsDrawEvenWhenTheLimitsGiveTheWeight) {
  set* in = MakeSet("In", 1, 3);
  set* out = MakeSet("Out", 1, 1);
  ConnectSets(in, out, 0.5f, 0.5f);
  // Taken before reseeding, this is the value that follows whatever the pattern drew. Three links
  // must have used three draws although their weight is fixed at 0.5, so it has to equal the
  // fourth value after the seed.
  const int after = rand();
  SeedLikeTheClock();
  for (int i = 0; i < 3; ++i) rand();
  EXPECT_EQ(after, rand());
}

TEST_F(LinksTest, ConnectSetsWithinOneSetMakesNoSelfLinks) {
  set* s = MakeSet("S", 1, 5);
  ConnectSets(s, s, 0.1f, -0.1f);
  // Five members with four other sources each.
  EXPECT_EQ(nr_all_links, 20);
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(CountLinks(s->Members[i]), 4);
    EXPECT_EQ(GetLink(s->Members[i], s->Members[i]), nullptr);
  }
}

TEST_F(LinksTest, EqualOrInvertedLimitsGiveTheHigherLimitToEveryLink) {
  // The higher limit means the first of the two arguments: for -0.1 and 0.1 the weight is -0.1.
  for (const auto& [hi, lo] : {std::pair{0.5f, 0.5f}, std::pair{-0.1f, 0.1f}}) {
    set* in = MakeSet("In", 1, 4);
    set* out = MakeSet("Out", 1, 3);
    ConnectSets(in, out, hi, lo);
    for (int16_t t = 0; t < 3; ++t) {
      for (const link* l = out->Members[t]->Links; l != nullptr; l = l->Next)
        EXPECT_EQ(l->Weight, hi);
    }
  }
}

TEST_F(LinksTest, DoubleConnectSetsLinksBothWaysWithTheirOwnLimitsAndNoSeeding) {
  set* a = MakeSet("A", 1, 2);
  set* b = MakeSet("B", 1, 3);
  // DoubleConnectSets does not seed, so this seed governs its draws and the same seed starts the
  // replay.
  srand(31);
  DoubleConnectSets(a, b, 0.3f, -0.3f, 0.7f, 0.7f);
  EXPECT_EQ(nr_all_links, 12);
  srand(31);
  for (int16_t t = 0; t < 3; ++t) {
    for (int16_t f = 0; f < 2; ++f) {
      EXPECT_EQ(GetLink(a->Members[f], b->Members[t])->Weight, myrandom(0.3f, -0.3f));
      // The backward link's draw, thrown away because equal limits fix its weight at 0.7. Without
      // it the next pair's forward weight would be compared with the wrong draw.
      myrandom(0.7f, 0.7f);
      EXPECT_EQ(GetLink(b->Members[t], a->Members[f])->Weight, 0.7f);
    }
  }
  for (int16_t f = 0; f < 2; ++f) EXPECT_EQ(CountLinks(a->Members[f]), 3);
  for (int16_t t = 0; t < 3; ++t) EXPECT_EQ(CountLinks(b->Members[t]), 2);
}

TEST_F(LinksTest, ChanceDrivenPatternsDrawForEveryPairInTheirOwnLoopOrder) {
  // ConnectSetsRandomly walks sources outside, ConnectPercentageOfSetToSet targets.
  for (bool by_source : {true, false}) {
    set* from = MakeSet("From", 1, 4);
    set* to = MakeSet("To", 1, 5);
    if (by_source) {
      ConnectSetsRandomly(from, to, 0.5f, 1.0f, -1.0f);
    } else {
      ConnectPercentageOfSetToSet(from, to, 0.5f, 1.0f, -1.0f);
    }
    // Both patterns seed themselves from the clock, so each turn of the loop replays from the same
    // start.
    SeedLikeTheClock();
    int made = 0;
    for (int16_t outer = 0; outer < (by_source ? 4 : 5); ++outer) {
      for (int16_t inner = 0; inner < (by_source ? 5 : 4); ++inner) {
        unit* f = from->Members[by_source ? outer : inner];
        unit* t = to->Members[by_source ? inner : outer];
        // The chance is drawn first for each pair, before it is known whether a link is made.
        const float c = static_cast<float>(random(1000));
        link* l = GetLink(f, t);
        // The threshold is 500 and the comparison is strict: a draw of 499 makes the link, a draw
        // of 500 does not.
        if (0.5f * 1000 > c) {
          ASSERT_NE(l, nullptr);
          // The weight is drawn just for pairs that get a link. A draw in the other branch would
          // put the rest of the replay out of step.
          EXPECT_EQ(l->Weight, myrandom(1.0f, -1.0f));
          ++made;
        } else {
          EXPECT_EQ(l, nullptr);
        }
      }
    }
    // Makes sure the seed led through both branches, since all or none of the 20 pairs linked
    // would leave one of them untested.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 20);
  }
}

// The count is the total after both chance-driven patterns have run.
struct chance_case {
  float probability;
  int32_t links;
};

std::ostream& operator<<(std::ostream& os, const chance_case& c) {
  return os << "chance " << c.probability;
}

class ChanceTest : public LinksTest, public ::testing::WithParamInterface<chance_case> {};

TEST_P(ChanceTest, ChanceIsAFraction) {
  const chance_case c = GetParam();
  set* s = MakeSet("S", 1, 4);
  set* other = MakeSet("Other", 1, 3);
  ConnectSetsRandomly(s, s, c.probability, 0.1f, -0.1f);  // never a self-link
  ConnectPercentageOfSetToSet(s, other, c.probability, 0.1f, -0.1f);
  EXPECT_EQ(nr_all_links, c.links);
}

// Four members linked among themselves without self-links give 4 x 3 = 12, and four sources into
// three targets give another 12. Chances below 0 act as 0, and those above 1 act as 1.
INSTANTIATE_TEST_SUITE_P(Chances, ChanceTest,
                         ::testing::Values(chance_case{0.0f, 0}, chance_case{-1.0f, 0},
                                           chance_case{1.0f, 12 + 12}, chance_case{2.5f, 12 + 12}));

TEST_F(LinksTest, UnitToSetAndSetToUnitLeaveOutTheUnitItself) {
  set* s = MakeSet("S", 1, 4);
  unit* hub = s->Members[1];
  ConnectUnitToSet(hub, s, 0.2f, 0.2f);
  EXPECT_EQ(nr_all_links, 3);
  EXPECT_EQ(GetLink(hub, hub), nullptr);
  for (int16_t i : {0, 2, 3}) EXPECT_NE(GetLink(hub, s->Members[i]), nullptr);

  ConnectSetToUnit(s, hub, 0.2f, 0.2f);
  EXPECT_EQ(nr_all_links, 6);
  // The list holds incoming links alone, so the three links made from hub before do not appear in
  // it.
  EXPECT_EQ(LinkSources(hub), (std::vector<unit*>{s->Members[3], s->Members[2], s->Members[0]}));
}

// Unlike the set patterns, ConnectUnits does not leave out the pair of a unit with itself.
TEST_F(LinksTest, ConnectUnitsLinksAUnitToItself) {
  set* s = MakeSet("S", 1, 1);
  ConnectUnits(s->Members[0], s->Members[0], 0.4f, 0.4f);
  link* l = GetLink(s->Members[0], s->Members[0]);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->From, l->To);
  EXPECT_EQ(l->Weight, 0.4f);
}

TEST_F(LinksTest, ConnectSetsOneByOneStopsAtTheShorterSetAndReseedsPerLink) {
  set* five = MakeSet("Five", 1, 5);
  set* three = MakeSet("Three", 1, 3);
  ConnectSetsOneByOne(five, three, 1.0f, -1.0f);
  EXPECT_EQ(nr_all_links, 3);
  SeedLikeTheClock();
  // The test clock gives the same seed for each link, so each one takes the first draw after
  // seeding and all three weights are equal.
  const float same_second = myrandom(1.0f, -1.0f);
  for (int16_t k = 0; k < 3; ++k) {
    ASSERT_EQ(LinkSources(three->Members[k]), std::vector<unit*>{five->Members[k]});
    EXPECT_EQ(three->Members[k]->Links->Weight, same_second);
  }
}

TEST_F(LinksTest, ConnectUnitsToUnitsLinksOnlyPairsInsideBothSets) {
  set* from = MakeSet("From", 1, 3);
  set* to = MakeSet("To", 1, 4);
  // Ranges include both ends and are cut to the members there are: -2 to 5 becomes 0 to 2, and 2
  // to 10 becomes 2 to 3, which gives 3 x 2 links.
  ConnectUnitsToUnits(from, -2, 5, to, 2, 10, 0.1f, 0.1f);
  EXPECT_EQ(nr_all_links, 6);
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(CountLinks(to->Members[i]), i >= 2 ? 3 : 0);
  // Each target's sources arrive in index order, so the list holds them last first.
  EXPECT_EQ(LinkSources(to->Members[2]),
            (std::vector<unit*>{from->Members[2], from->Members[1], from->Members[0]}));

  // 32767 is the largest int16_t, so a counter of that type could never step past the end of the
  // range.
  ConnectUnitsToUnits(from, 0, 32767, to, 0, 32767, 0.1f, 0.1f);  // the widest range ends too
  EXPECT_EQ(nr_all_links, 6 + 12);
  ConnectUnitsToUnits(from, 2, 1, to, 0, 3, 0.1f, 0.1f);  // an empty range
  EXPECT_EQ(nr_all_links, 18);
}

TEST_F(LinksTest, DoubleConnectUnitsLinksBothWaysAfterOneSeed) {
  set* s = MakeSet("S", 1, 2);
  unit* first = s->Members[0];
  unit* sec = s->Members[1];
  DoubleConnectUnits(first, sec, 0.3f, -0.3f, 0.9f, 0.6f);
  SeedLikeTheClock();
  EXPECT_EQ(GetLink(first, sec)->Weight, myrandom(0.3f, -0.3f));
  // The second draw after the single seed; a reseed between the two links would repeat the first
  // draw here.
  EXPECT_EQ(GetLink(sec, first)->Weight, myrandom(0.9f, 0.6f));

  // With the same unit on both sides, both directions are self-links, and they stand before the
  // older link from sec.
  DoubleConnectUnits(first, first, 0.5f, 0.5f, 0.25f, 0.25f);
  EXPECT_EQ(LinkSources(first), (std::vector<unit*>{first, first, sec}));
}

TEST_F(LinksTest, GetLinkFindsTheNewestLinkBetweenTwoUnits) {
  set* s = MakeSet("S", 1, 3);
  EXPECT_EQ(GetLink(s->Members[0], s->Members[1]), nullptr);
  ConnectUnits(s->Members[0], s->Members[1], 0.1f, 0.1f);
  ConnectUnits(s->Members[2], s->Members[1], 0.2f, 0.2f);
  ConnectUnits(s->Members[0], s->Members[1], 0.3f, 0.3f);
  // The search starts at the head, so the link of 0.3 is found before the older one of 0.1.
  EXPECT_EQ(GetLink(s->Members[0], s->Members[1])->Weight, 0.3f);
  EXPECT_EQ(GetLink(s->Members[2], s->Members[1])->Weight, 0.2f);
  EXPECT_EQ(GetLink(s->Members[1], s->Members[0]), nullptr);  // links are directed
  EXPECT_EQ(GetLink(s->Members[0], nullptr), nullptr);
}

TEST_F(LinksTest, EveryPatternGivesLimitsWithoutOrderTheHigherLimit) {
  // A NaN limit or two equal infinite limits leave no count of steps to draw from; the draw
  // still happens and each link takes the higher limit, as for any limits not in order.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using pattern = void (*)(set*, set*, float, float);
  // Lambdas without captures convert to plain function pointers, which brings patterns with
  // different parameters under one signature.
  const struct {
    const char* Name;
    pattern Make;
    int32_t Links;  // made between a set of 3 and a set of 2
  } patterns[] = {
      {"ConnectSets", [](set* a, set* b, float hi, float lo) { ConnectSets(a, b, hi, lo); }, 6},
      {"DoubleConnectSets",
       [](set* a, set* b, float hi, float lo) { DoubleConnectSets(a, b, hi, lo, hi, lo); }, 12},
      {"ConnectSetsRandomly",
       [](set* a, set* b, float hi, float lo) { ConnectSetsRandomly(a, b, 1.0f, hi, lo); }, 6},
      {"ConnectPercentageOfSetToSet",
       [](set* a, set* b, float hi, float lo) { ConnectPercentageOfSetToSet(a, b, 1.0f, hi, lo); },
       6},
      {"ConnectUnitToSet",
       [](set* a, set* b, float hi, float lo) { ConnectUnitToSet(a->Members[0], b, hi, lo); }, 2},
      {"ConnectSetToUnit",
       [](set* a, set* b, float hi, float lo) { ConnectSetToUnit(a, b->Members[0], hi, lo); }, 3},
      {"ConnectUnits",
       [](set* a, set* b, float hi, float lo) {
         ConnectUnits(a->Members[0], b->Members[0], hi, lo);
       },
       1},
      {"ConnectUnitsToUnits",
       [](set* a, set* b, float hi, float lo) { ConnectUnitsToUnits(a, 0, 2, b, 0, 1, hi, lo); },
       6},
      {"DoubleConnectUnits",
       [](set* a, set* b, float hi, float lo) {
         DoubleConnectUnits(a->Members[0], b->Members[0], hi, lo, hi, lo);
       },
       2},
      {"ConnectSetsOneByOne",
       [](set* a, set* b, float hi, float lo) { ConnectSetsOneByOne(a, b, hi, lo); }, 2},
  };
  const std::pair<float, float> limits[] = {
      {nan, 0.5f}, {0.5f, nan}, {nan, nan}, {inf, inf}, {-inf, -inf}};
  for (const auto& p : patterns) {
    for (const auto& [hi, lo] : limits) {
      SCOPED_TRACE(std::string(p.Name) + " " + std::to_string(hi) + " to " + std::to_string(lo));
      // The link count is compared as an absolute number, so each combination has to start from an
      // empty model.
      ResetModel();
      set* a = MakeSet("A", 1, 3);
      set* b = MakeSet("B", 1, 2);
      p.Make(a, b, hi, lo);
      EXPECT_EQ(nr_all_links, p.Links);
      // The patterns that link both ways also leave links in a, so both sets are walked.
      for (set* s : {a, b}) {
        for (int16_t i = 0; i < s->Length; ++i) {
          for (const link* l = s->Members[i]->Links; l != nullptr; l = l->Next) {
            // NaN does not compare equal to itself and needs its own test. With limits 0.5 and NaN
            // the weight must still be 0.5.
            EXPECT_TRUE(std::isnan(hi) ? std::isnan(l->Weight) : l->Weight == hi) << l->Weight;
          }
        }
      }
    }
  }
}

TEST_F(LinksTest, PatternsOnNoSetMakeNothing) {
  // The one real set in each call; a link made despite the missing set would show in the count.
  set* s = MakeSet("S", 1, 2);
  ConnectSets(nullptr, s, 0.1f, 0.0f);
  ConnectSets(s, nullptr, 0.1f, 0.0f);
  DoubleConnectSets(nullptr, s, 0.1f, 0.0f, 0.1f, 0.0f);
  ConnectSetsRandomly(s, nullptr, 1.0f, 0.1f, 0.0f);
  ConnectPercentageOfSetToSet(nullptr, s, 1.0f, 0.1f, 0.0f);
  ConnectUnitToSet(s->Members[0], nullptr, 0.1f, 0.0f);
  ConnectSetToUnit(nullptr, s->Members[0], 0.1f, 0.0f);
  ConnectUnitsToUnits(nullptr, 0, 1, s, 0, 1, 0.1f, 0.0f);
  ConnectSetsOneByOne(s, nullptr, 0.1f, 0.0f);
  EXPECT_EQ(nr_all_links, 0);
}

// The making order as the lookup by entry, the walk and back() each give it.
void ExpectMakingOrder(const std::vector<link*>& expected) {
  const link_order order = LinksInMakingOrder();
  ASSERT_EQ(order.size(), expected.size());
  EXPECT_EQ(std::vector<link*>(order.begin(), order.end()), expected);
  std::vector<link*> by_entry;
  for (std::size_t k = 0; k < order.size(); ++k) by_entry.push_back(order[k]);
  EXPECT_EQ(by_entry, expected);
  if (!expected.empty()) EXPECT_EQ(order.back(), expected.back());
  // The walk tile by tile gives every entry once, with its link.
  std::vector<link*> visited(order.size(), nullptr);
  VisitLinksInMakingOrder([&visited](std::size_t k, link* l) {
    ASSERT_LT(k, visited.size());
    EXPECT_EQ(visited[k], nullptr) << "entry " << k << " visited twice";
    visited[k] = l;
  });
  EXPECT_EQ(visited, expected);
}

// The making order is worked out from the pool of link records: links taken back leave it, and
// later ones follow the earlier ones still in it, however the stretches taken back lie and
// wherever the pool's chunks of records end (the walk and the lookup by entry agree).
TEST_F(LinksTest, TheMakingOrderSkipsTheLinksTakenBack) {
  set* s = MakeSet("S", 1, 2);
  std::vector<link*> expected;
  auto make = [&](int n) {
    for (int k = 0; k < n; ++k) {
      CreateLink(0.5f, -0.5f, s->Members[1], s->Members[0], 0.25f);
      expected.push_back(s->Members[1]->Links);
    }
  };
  auto drop = [&](std::size_t n) {
    DropNewestLinks(n);
    expected.resize(expected.size() - n);
  };
  make(5);
  drop(2);
  make(4100);  // more than a chunk of records
  drop(4);     // across the stretch taken back before
  make(2);
  drop(1);
  make(1);
  ExpectMakingOrder(expected);
  ForgetLinkOrder();
  EXPECT_EQ(LinksInMakingOrder().size(), 0u);
  make(2);
  EXPECT_EQ(LinksInMakingOrder()[1], s->Members[1]->Links);
}

// ---- The layout of full connections and the making order over it.

// The links a test makes, in the order it makes them, found without the making order: each new
// link goes to the head of its target's list, so a pattern's new links are those before the old
// head, newest first. Patterns that make their links target by target (ConnectSets, a single
// link) are taken down this way.
class made_links {
 public:
  void Connect(set* from, set* to, float hi = 0.5f, float lo = -0.5f) {
    std::vector<link*> heads;
    for (int16_t t = 0; t < to->Length; ++t)
      heads.push_back(to->Members[t] != nullptr ? to->Members[t]->Links : nullptr);
    ConnectSets(from, to, hi, lo);
    for (int16_t t = 0; t < to->Length; ++t) {
      if (to->Members[t] != nullptr) TakeDown(to->Members[t], heads[t]);
    }
  }
  void Link(unit* to, unit* from, float weight = 0.25f) {
    link* head = to->Links;
    CreateLink(1.0f, -1.0f, to, from, weight);
    TakeDown(to, head);
  }
  // Forgets the newest links, as UnmakeLinksAfter or DropNewestLinks take them back.
  void KeepFirst(std::size_t n) { links.resize(n); }

  std::vector<link*> links;

 private:
  void TakeDown(unit* to, const link* old_head) {
    std::vector<link*> fresh;
    for (link* l = to->Links; l != old_head; l = l->Next) fresh.push_back(l);
    links.insert(links.end(), fresh.rbegin(), fresh.rend());
  }
};

// Every list, walked by Next from its head, holds its unit's links newest first and nothing else.
void ExpectListsOf(const std::vector<link*>& made, const std::vector<set*>& sets) {
  for (const set* s : sets) {
    for (int16_t i = 0; i < s->Length; ++i) {
      const unit* u = s->Members[i];
      if (u == nullptr) continue;
      std::vector<link*> expected;
      for (auto l = made.rbegin(); l != made.rend(); ++l)
        if ((*l)->To == u) expected.push_back(*l);
      std::vector<link*> listed;
      for (link* l = u->Links; l != nullptr && listed.size() <= made.size(); l = l->Next)
        listed.push_back(l);
      EXPECT_EQ(listed, expected) << s->Name << " member " << i;
    }
  }
}

// Each member's list as a full connection has always made it, newest first, with the weights
// drawn link by link in making order; the making order is member by member, each from every
// source in turn.
TEST_F(LinksTest, AFullConnectionListsAndOrdersItsLinksAsEachWasMade) {
  set* in = MakeSet("In", 1, 5);
  set* out = MakeSet("Out", 2, 3);
  made_links made;
  made.Connect(in, out, 0.5f, -0.5f);
  SeedLikeTheClock();
  float drawn[6][5];
  for (auto& member : drawn)
    for (float& w : member) w = myrandom(0.5f, -0.5f);
  for (int16_t t = 0; t < 6; ++t) {
    int16_t f = 5;
    for (const link* l = out->Members[t]->Links; l != nullptr; l = l->Next) {
      ASSERT_GT(f, 0) << "member " << t << " lists too many links";
      --f;
      EXPECT_EQ(l->From, in->Members[f]) << t << " " << f;
      EXPECT_EQ(l->To, out->Members[t]) << t << " " << f;
      EXPECT_EQ(l->Weight, drawn[t][f]) << t << " " << f;
      EXPECT_EQ(l->Free1 + l->Free2, 0.0f) << t << " " << f;
      EXPECT_EQ(l->Free3, 1.0f) << t << " " << f;
    }
    EXPECT_EQ(f, 0) << "member " << t;
  }
  ASSERT_EQ(made.links.size(), 30u);
  for (std::size_t k = 0; k < 30; ++k) {
    EXPECT_EQ(made.links[k]->To, out->Members[k / 5]) << k;
    EXPECT_EQ(made.links[k]->From, in->Members[k % 5]) << k;
  }
  ExpectMakingOrder(made.links);
}

// Connections and single links one after the other, into sets whose members have links
// already (the first new link of each list then points back to links made elsewhere).
TEST_F(LinksTest, TheMakingOrderAndTheListsHoldConnectionsAndSingleLinksMixed) {
  set* a = MakeSet("A", 1, 3);
  set* b = MakeSet("B", 2, 2);
  set* out = MakeSet("Out", 1, 4);
  set* c = MakeSet("C", 1, 2);
  made_links made;
  made.Link(out->Members[3], a->Members[0]);
  made.Link(out->Members[3], a->Members[1]);
  made.Connect(a, out);
  made.Link(out->Members[2], b->Members[3]);
  made.Link(out->Members[0], b->Members[1]);
  made.Connect(b, out);
  made.Connect(a, c);
  made.Connect(b, out);  // a second connection of the same sets
  made.Link(c->Members[1], out->Members[0]);
  // More members and sources than a tile of the walk over every link takes.
  set* wide = MakeSet("Wide", 1, 20);
  set* tall = MakeSet("Tall", 3, 6);
  made.Connect(wide, tall);
  ASSERT_EQ(made.links.size(), 2u + 12 + 2 + 16 + 6 + 16 + 1 + 360);
  ExpectMakingOrder(made.links);
  ExpectListsOf(made.links, {a, b, out, c, wide, tall});
  EXPECT_EQ(nr_all_links, static_cast<int32_t>(made.links.size()));
}

// Links taken back from the middle of a connection, from the lists too or from the making order
// alone (as a restore does), and links made after them.
TEST_F(LinksTest, LinksTakenBackInTheMiddleOfAConnectionLeaveTheRestInOrder) {
  struct cut_case {
    std::size_t kept;
    bool from_lists;  // UnmakeLinksAfter; otherwise DropNewestLinks
  };
  for (const cut_case c :
       {cut_case{0, true}, cut_case{1, true}, cut_case{6, true}, cut_case{9, true},
        cut_case{13, true}, cut_case{6, false}, cut_case{13, false}, cut_case{1, false}}) {
    ResetModel();
    set* in = MakeSet("In", 1, 4);
    set* out = MakeSet("Out", 1, 3);
    made_links made;
    made.Link(out->Members[1], in->Members[2]);
    made.Connect(in, out);
    if (c.from_lists) {
      UnmakeLinksAfter(c.kept);
      made.KeepFirst(c.kept);
      ExpectListsOf(made.links, {out});
    } else {
      DropNewestLinks(made.links.size() - c.kept);
    }
    std::vector<link*> expected(made.links.begin(), made.links.begin() + c.kept);
    ExpectMakingOrder(expected);
    const std::size_t before = made.links.size();
    made.Link(out->Members[1], in->Members[0]);
    made.Connect(in, out);
    made.Link(out->Members[2], in->Members[3]);
    expected.insert(expected.end(), made.links.begin() + before, made.links.end());
    ExpectMakingOrder(expected);
    if (c.from_lists) ExpectListsOf(made.links, {out});
  }
}

// A connection that runs out of memory: the links made are listed and in the order, the rest
// nowhere, `error` is set, and links made later follow.
TEST_F(LinksTest, AConnectionCutShortByMemoryKeepsTheLinksItMade) {
  for (const int32_t allowed : {0, 1, 4, 5, 11}) {
    ResetModel();
    set* in = MakeSet("In", 1, 4);
    set* out = MakeSet("Out", 1, 3);
    made_links made;
    FailAllocationsAfter(allowed);
    const std::string printed = Printed([&] { made.Connect(in, out); });
    FailAllocationsAfter(-1);
    EXPECT_EQ(error, 1) << allowed;
    std::string refused;
    for (int k = allowed; k < 12; ++k) refused += "CreateLink: NOT ENOUGH MEMORY TO CREATE LINK!\n";
    EXPECT_EQ(printed, refused) << allowed;
    ASSERT_EQ(made.links.size(), static_cast<std::size_t>(allowed));
    for (int k = 0; k < allowed; ++k) {
      EXPECT_EQ(made.links[k]->To, out->Members[k / 4]) << allowed << " " << k;
      EXPECT_EQ(made.links[k]->From, in->Members[k % 4]) << allowed << " " << k;
    }
    EXPECT_EQ(nr_all_links, allowed);
    ExpectMakingOrder(made.links);
    made.Link(out->Members[2], in->Members[1]);
    made.Connect(in, out);
    ExpectMakingOrder(made.links);
    ExpectListsOf(made.links, {out});
  }
}

// Connections a set's length of records apart cannot be laid out: a set to itself (no link to
// the member itself), sets of one member, and sets with members that could not be made. Their
// lists are as ever, and their links lie one record after another in making order.
TEST_F(LinksTest, ConnectionsOfOneMemberOrOfASetToItselfListTheirLinksAsEver) {
  struct shape_case {
    const char* name;
    int16_t from;       // members of the source set; 0 for the target itself
    int16_t to;         // members of the target set
    int32_t unmade;     // members of the target left unmade (the last ones)
    std::size_t links;  // links made
  };
  const shape_case cases[] = {
      {"itself", 0, 5, 0, 20},    {"one source", 1, 4, 0, 4},       {"one target", 4, 1, 0, 4},
      {"one to one", 1, 1, 0, 1}, {"part-made target", 3, 4, 1, 9},
  };
  for (const shape_case& c : cases) {
    ResetModel();
    set* from = c.from > 0 ? MakeSet("From", 1, c.from) : nullptr;
    if (c.unmade > 0) FailAllocationsAfter(c.to - c.unmade);
    set* to = MakeSet("To", 1, c.to);
    FailAllocationsAfter(-1);
    if (from == nullptr) from = to;
    made_links made;
    Printed([&] { made.Connect(from, to); });
    ASSERT_EQ(made.links.size(), c.links) << c.name;
    ExpectMakingOrder(made.links);
    ExpectListsOf(made.links, {to});
    for (int16_t t = 0; t < to->Length; ++t) {
      if (to->Members[t] == nullptr) continue;
      std::vector<unit*> sources;
      for (int16_t f = from->Length - 1; f >= 0; --f)
        if (from->Members[f] != to->Members[t]) sources.push_back(from->Members[f]);
      EXPECT_EQ(LinkSources(to->Members[t]), sources) << c.name << " member " << t;
    }
    for (std::size_t k = 1; k < made.links.size(); ++k)
      EXPECT_EQ(made.links[k], made.links[k - 1] + 1) << c.name << " link " << k;
  }
}

}  // namespace
}  // namespace vorn
