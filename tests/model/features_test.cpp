// Getting and putting unit and link features, one by one and set-wide, and the walks over
// units and links.
#include <limits>
#include <ostream>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

// Shared by the tests below: a way to repeat the random draws of the operations under test, and
// whole-record comparisons that notice a write to a field that should have stayed as it was.
class FeaturesTest : public ModelTest {
 protected:
  // Puts rand() at the start of the sequence that the Set...Param operations draw from. A test
  // runs the operation first, then calls this and draws with myrandom in the order the operation
  // should have used; the values must match exactly, so one draw too many or too few shifts the
  // rest.
  static void SeedLikeTheClock() { srand(static_cast<unsigned>(test_seconds & 0xFFFF)); }
  // Floats are compared with ==, so a NaN in a field would make a unit differ from itself; give
  // the compared units ordinary numbers. Links is compared as a pointer: a new head of the list is
  // noticed, a change inside a link is not.
  static bool SameUnit(const unit& x, const unit& y) {
    return x.Output == y.Output && x.Netinput == y.Netinput && x.Free1 == y.Free1 &&
           x.Free2 == y.Free2 && x.Free3 == y.Free3 && x.Links == y.Links && x.Set == y.Set &&
           x.Index == y.Index && x.Column == y.Column && x.Row == y.Row && x.Name == y.Name;
  }
  // Every field of a link, taken as it is now (a link record is never copied).
  struct link_values {
    float Weight, Free1, Free2, Free3;
    unit* From;
    unit* To;
    link* Next;
    // Compares Next along with the numbers and ends, so a link moved within its list counts as
    // changed too.
    bool operator==(const link_values&) const = default;
  };
  static link_values ValuesOf(const link& l) {
    return {l.Weight, l.Free1, l.Free2, l.Free3, l.From, l.To, l.Next};
  }
};

// Ties a feature number to the member it should reach, so the test can check the number against
// the field itself and not just against another accessor.
struct unit_field_case {
  int16_t field;
  float unit::*member;
};

// Lets GoogleTest name the failing case by its feature number; without it the parameter would be
// printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const unit_field_case& c) {
  return os << "unit feature " << c.field;
}

class UnitFeatureTest : public FeaturesTest,
                        public ::testing::WithParamInterface<unit_field_case> {};

// Goes round by three ways: a value put by number must show in the member, the pointer must be
// that member's own address, and a write through the pointer must be read back by number. The
// other four features must still hold the 0 a new unit starts with.
TEST_P(UnitFeatureTest, FeatureNumbersNameTheUnitFields) {
  const unit_field_case c = GetParam();
  unit* u = MakeSet("S", 1, 1)->Members[0];
  PutUnitParam(u, c.field, 2.5f);
  EXPECT_EQ(u->*c.member, 2.5f);
  EXPECT_EQ(GetUnitParam(u, c.field), 2.5f);
  float* p = GetUnitParamPointer(u, c.field);
  EXPECT_EQ(p, &(u->*c.member));
  *p = -1.25f;
  EXPECT_EQ(GetUnitParam(u, c.field), -1.25f);
  for (int16_t other = 0; other < 5; ++other) {
    if (other == c.field) continue;
    EXPECT_EQ(GetUnitParam(u, other), 0.0f) << "field " << other << " was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, UnitFeatureTest,
                         ::testing::Values(unit_field_case{0, &unit::Output},
                                           unit_field_case{1, &unit::Netinput},
                                           unit_field_case{2, &unit::Free1},
                                           unit_field_case{3, &unit::Free2},
                                           unit_field_case{4, &unit::Free3}));

// Link features count from 1 where unit features count from 0: 1 is Weight and 2 to 4 are Free1 to
// Free3, so 0 is no link feature.
struct link_field_case {
  int16_t field;
  float* (*member)(link*);  // the field's address
};

float* WeightOf(link* l) { return &l->Weight; }
float* Free1Of(link* l) { return &l->Free1; }
float* Free2Of(link* l) { return &l->Free2; }
float* Free3Of(link* l) { return &l->Free3; }

std::ostream& operator<<(std::ostream& os, const link_field_case& c) {
  return os << "link feature " << c.field;
}

class LinkFeatureTest : public FeaturesTest,
                        public ::testing::WithParamInterface<link_field_case> {};

TEST_P(LinkFeatureTest, FeatureNumbersNameTheLinkFieldsFromOne) {
  const link_field_case c = GetParam();
  set* s = MakeSet("S", 1, 1);
  // A unit joined to itself: one unit is enough to get a link, and the link is found at the head
  // of that same unit's list.
  ConnectUnits(s->Members[0], s->Members[0], 0.0f, 0.0f);
  link* l = s->Members[0]->Links;
  PutLinkParam(l, c.field, 3.5f);
  EXPECT_EQ(*c.member(l), 3.5f);
  EXPECT_EQ(GetLinkParam(l, c.field), 3.5f);
  EXPECT_EQ(GetLinkParamPointer(l, c.field), c.member(l));
}

INSTANTIATE_TEST_SUITE_P(Fields, LinkFeatureTest,
                         ::testing::Values(link_field_case{1, WeightOf},
                                           link_field_case{2, Free1Of}, link_field_case{3, Free2Of},
                                           link_field_case{4, Free3Of}));

TEST_F(FeaturesTest, NumbersThatAreNoFeatureReadZeroAndWriteNothing) {
  set* s = MakeSet("S", 1, 1);
  unit* u = s->Members[0];
  *u = unit{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, nullptr, s, 0, 0, 0, ""};
  // Has to come after the assignment to *u above, which sets Links to nullptr and would take the
  // link off the unit.
  ConnectUnits(u, u, 0.5f, 0.5f);
  link* l = u->Links;
  // Copied once the link is in place, so that the comparison at the end covers the unit's list
  // head too.
  const unit unit_before = *u;
  const link_values link_before = ValuesOf(*l);
  // -1 and 5 lie just outside the unit features 0 to 4; 32767 is the largest int16_t.
  for (int16_t field : {-1, 5, 7, 32767}) {
    EXPECT_EQ(GetUnitParam(u, field), 0.0f) << field;
    EXPECT_EQ(GetUnitParamPointer(u, field), nullptr) << field;
    PutUnitParam(u, field, 9.0f);
  }
  // 0 is tried here as well, because link features start at 1.
  for (int16_t field : {-1, 0, 5}) {
    EXPECT_EQ(GetLinkParam(l, field), 0.0f) << field;
    EXPECT_EQ(GetLinkParamPointer(l, field), nullptr) << field;
    PutLinkParam(l, field, 9.0f);
  }
  EXPECT_TRUE(SameUnit(unit_before, *u));
  EXPECT_TRUE(link_before == ValuesOf(*l));

  EXPECT_EQ(GetUnitParam(nullptr, 0), 0.0f);
  EXPECT_EQ(GetUnitParamPointer(nullptr, 0), nullptr);
  EXPECT_EQ(GetLinkParam(nullptr, 1), 0.0f);
  EXPECT_EQ(GetLinkParamPointer(nullptr, 1), nullptr);
  PutUnitParam(nullptr, 0, 1.0f);
  PutLinkParam(nullptr, 1, 1.0f);
}

TEST_F(FeaturesTest, ZeroOperationsClearOneFieldEach) {
  set* s = MakeSet("S", 1, 1);
  unit* u = s->Members[0];
  ConnectUnits(u, u, 0.5f, 0.5f);
  link* l = u->Links;
  // Pairs an operation with the one member it may clear, so a wrong pairing in the model shows as
  // a 0 in one feature and a 1 left in another.
  const std::vector<std::pair<void (*)(unit*), float unit::*>> unit_zeros = {
      {ZeroOutput, &unit::Output},
      {ZeroNetinput, &unit::Netinput},
      {ZeroFree1, &unit::Free1},
      {ZeroFree2, &unit::Free2},
      {ZeroFree3, &unit::Free3}};
  for (const auto& [zero, member] : unit_zeros) {
    // Filled with 1 again before the next operation, so that a 0 left by the one before can't pass
    // for its work.
    for (int16_t f = 0; f < 5; ++f) PutUnitParam(u, f, 1.0f);
    zero(u);
    // The expected value is picked by address: for ZeroFree1 the member's address equals the
    // pointer for feature 2, so feature 2 must read 0 and features 0, 1, 3 and 4 must read 1.
    for (int16_t f = 0; f < 5; ++f)
      EXPECT_EQ(GetUnitParam(u, f), &(u->*member) == GetUnitParamPointer(u, f) ? 0.0f : 1.0f);
    zero(nullptr);
  }
  const std::vector<std::pair<void (*)(link*), float* (*)(link*)>> link_zeros = {
      {ZeroWeight, WeightOf},
      {ZeroLinkFree1, Free1Of},
      {ZeroLinkFree2, Free2Of},
      {ZeroLinkFree3, Free3Of}};
  for (const auto& [zero, member] : link_zeros) {
    for (int16_t f = 1; f < 5; ++f) PutLinkParam(l, f, 1.0f);
    zero(l);
    for (int16_t f = 1; f < 5; ++f)
      EXPECT_EQ(GetLinkParam(l, f), member(l) == GetLinkParamPointer(l, f) ? 0.0f : 1.0f);
    zero(nullptr);
  }
}

// The six values must be six successive draws after a single seeding, handed out in index order.
// Seeding again for each unit would give them all the first draw and fail from unit 1 on.
TEST_F(FeaturesTest, SetUnitsParamGivesEachUnitItsOwnDraw) {
  set* s = MakeSet("S", 1, 6);
  SetUnitsParam(s, 2, 0.3f, -0.3f);
  SeedLikeTheClock();
  for (int16_t i = 0; i < 6; ++i) EXPECT_EQ(s->Members[i]->Free1, myrandom(0.3f, -0.3f)) << i;
}

struct fallback_case {
  float upper;
  float lower;
};

std::ostream& operator<<(std::ostream& os, const fallback_case& c) {
  return os << c.upper << " to " << c.lower;
}

class SetFallbackTest : public FeaturesTest, public ::testing::WithParamInterface<fallback_case> {};

// When the upper limit is not above the lower one, the lower is put as it stands: 0.3 to 0.5 gives
// 0.5. The generator is still seeded, so the next rand() must be the first number of the sequence;
// a single draw would make it a later one.
TEST_P(SetFallbackTest, LimitsOutOfOrderGiveTheLowerLimitAndDrawNothing) {
  const fallback_case c = GetParam();
  set* s = MakeSet("S", 1, 4);
  // A start value that no case has as its lower limit, so a unit that was skipped shows.
  for (int16_t i = 0; i < 4; ++i) s->Members[i]->Free1 = 7.0f;
  ConnectSets(s, s, 0.0f, 0.0f);
  SetUnitsParam(s, 2, c.upper, c.lower);
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(s->Members[i]->Free1, c.lower);
  SetLinksParam(s, 1, c.upper, c.lower);
  for (int16_t i = 0; i < 4; ++i) {
    for (const link* l = s->Members[i]->Links; l != nullptr; l = l->Next)
      EXPECT_EQ(l->Weight, c.lower);
  }
  // Seeded, but nothing drawn since.
  const int next = rand();
  SeedLikeTheClock();
  EXPECT_EQ(next, rand());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SetFallbackTest,
    ::testing::Values(fallback_case{0.0f, 0.0f}, fallback_case{0.3f, 0.5f},
                      fallback_case{-1.0f, -1.0f},
                      // No order at all: a NaN upper limit, or equal infinities.
                      fallback_case{std::numeric_limits<float>::quiet_NaN(), 0.5f},
                      fallback_case{std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity()}));

TEST_F(FeaturesTest, SetUnitParamSeedsDrawsAndPuts) {
  unit* u = MakeSet("S", 1, 1)->Members[0];
  // Moves the generator somewhere else first, so the match below shows that SetUnitParam seeds for
  // itself.
  srand(12345);
  SetUnitParam(u, 0, 1.0f, 0.0f);
  SeedLikeTheClock();
  EXPECT_EQ(u->Output, myrandom(1.0f, 0.0f));
  SetUnitParam(u, 9, 1.0f, 0.0f);  // no feature: nothing changes
  SetUnitParam(nullptr, 0, 1.0f, 0.0f);
  SeedLikeTheClock();
  EXPECT_EQ(u->Output, myrandom(1.0f, 0.0f));
}

// Connects from, a third unit, then from again into the same unit. New links go to the head of the
// list, so the two links of the pair stand first and last with the stranger between them, and the
// draws go out in that order, newest first.
TEST_F(FeaturesTest, SetLinkParamGivesEveryLinkOfThePairItsOwnValue) {
  set* s = MakeSet("S", 1, 3);
  unit* from = s->Members[0];
  unit* to = s->Members[1];
  ConnectUnits(from, to, 0.0f, 0.0f);
  ConnectUnits(s->Members[2], to, 0.0f, 0.0f);
  ConnectUnits(from, to, 0.0f, 0.0f);
  SetLinkParam(from, to, 1, 0.5f, -0.5f);
  SeedLikeTheClock();
  const float newest = myrandom(0.5f, -0.5f);
  const float oldest = myrandom(0.5f, -0.5f);
  // If the two draws happened to be equal, one value shared by both links would pass unnoticed.
  EXPECT_NE(newest, oldest);
  EXPECT_EQ(to->Links->Weight, newest);
  EXPECT_EQ(to->Links->Next->Weight, 0.0f);  // from another unit
  EXPECT_EQ(to->Links->Next->Next->Weight, oldest);
}

// A link is kept in the list of the unit it goes into, so to->Links holds one direction and
// from->Links the other. The first limits are in order and give two draws; the second, 0.3 and
// 0.7, are not, so both links back get 0.7 and use up no draw.
TEST_F(FeaturesTest, SetDoubleLinkParamChoosesEachDirectionByItsOwnLimits) {
  set* s = MakeSet("S", 1, 2);
  unit* from = s->Members[0];
  unit* to = s->Members[1];
  DoubleConnectUnits(from, to, 0.0f, 0.0f, 0.0f, 0.0f);
  DoubleConnectUnits(from, to, 0.0f, 0.0f, 0.0f, 0.0f);
  SetDoubleLinkParam(from, to, 1, 0.2f, -0.2f, 0.3f, 0.7f);
  SeedLikeTheClock();
  for (const link* l = to->Links; l != nullptr; l = l->Next)
    EXPECT_EQ(l->Weight, myrandom(0.2f, -0.2f));
  for (const link* l = from->Links; l != nullptr; l = l->Next) EXPECT_EQ(l->Weight, 0.7f);
}

// Three sets joined every way, for the walks over links between two sets.
class SetPairTest : public FeaturesTest {
 protected:
  void SetUp() override {
    FeaturesTest::SetUp();
    a = MakeSet("A", 1, 2);
    b = MakeSet("B", 1, 2);
    c = MakeSet("C", 1, 1);
    // ConnectSets within one set leaves out a unit's link to itself, so the five units get four
    // links each, one from every other unit, and c to c has none.
    for (set* from : {a, b, c}) {
      for (set* to : {a, b, c}) ConnectSets(from, to, 0.0f, 0.0f);
    }
  }
  // The weights of the links into `to` from `from`, in visiting order.
  static std::vector<float> Weights(set* from, set* to) {
    std::vector<float> w;
    // Units by index and each list from its head: the order in which the operations draw. The
    // tests compare this vector with successive draws, so another order would break them.
    for (int16_t i = 0; i < to->Length; ++i) {
      for (const link* l = to->Members[i]->Links; l != nullptr; l = l->Next) {
        if (l->From->Set == from) w.push_back(l->Weight);
      }
    }
    return w;
  }
  set* a = nullptr;
  set* b = nullptr;
  set* c = nullptr;
};

TEST_F(SetPairTest, SetLinksParamSetToSetReachesOnlyLinksBetweenTheTwoSets) {
  SetLinksParamSetToSet(a, b, 1, 1.0f, 0.5f);
  SeedLikeTheClock();
  for (float w : Weights(a, b)) EXPECT_EQ(w, myrandom(1.0f, 0.5f));
  // Two units into two units. Without this count an empty vector would let the loop above pass.
  EXPECT_EQ(Weights(a, b).size(), 4u);
  for (set* from : {a, b, c}) {
    for (set* to : {a, b, c}) {
      // The other eight pairs, the way back from b to a and the links inside a and b included,
      // must keep their 0.
      if (from == a && to == b) continue;
      for (float w : Weights(from, to)) EXPECT_EQ(w, 0.0f);
    }
  }
}

TEST_F(SetPairTest, SetDoubleLinksParamDoesOneWayThenTheOther) {
  SetDoubleLinksParam(a, c, 1, 1.0f, 0.5f);
  SeedLikeTheClock();
  for (float w : Weights(a, c)) EXPECT_EQ(w, myrandom(1.0f, 0.5f));
  // Goes on in the same sequence without seeding again: draws 1 and 2 belong to the links into c,
  // draws 3 and 4 to those into a.
  for (float w : Weights(c, a)) EXPECT_EQ(w, myrandom(1.0f, 0.5f));
  for (float w : Weights(b, c)) EXPECT_EQ(w, 0.0f);
  for (float w : Weights(a, a)) EXPECT_EQ(w, 0.0f);
}

TEST_F(SetPairTest, SetLinksParamAndPutLinksParamReachEveryLinkIntoTheSet) {
  // Equal limits seed the generator but draw nothing. It writes feature 3, so the Free1 values
  // checked below can come from PutLinksParam alone.
  SetLinksParam(b, 3, 0.0f, 0.0f);
  PutLinksParam(b, 2, 0.25f);
  const int next = rand();
  SeedLikeTheClock();
  EXPECT_EQ(next, rand()) << "PutLinksParam does not reseed";
  for (int16_t i = 0; i < b->Length; ++i) {
    for (const link* l = b->Members[i]->Links; l != nullptr; l = l->Next)
      EXPECT_EQ(l->Free1, 0.25f);
  }
  // The links from b into a must stay at 0: the set given is the one the links go into, not the
  // one they come from.
  for (int16_t i = 0; i < a->Length; ++i) {
    for (const link* l = a->Members[i]->Links; l != nullptr; l = l->Next) EXPECT_EQ(l->Free1, 0.0f);
  }
  PutLinksParam(nullptr, 2, 1.0f);
  SetLinksParam(nullptr, 2, 1.0f, 0.0f);
  SetLinksParamSetToSet(a, nullptr, 2, 1.0f, 0.0f);
  SetDoubleLinksParam(nullptr, a, 2, 1.0f, 0.0f);
}

TEST_F(FeaturesTest, OutputSquaresSetsTheDrawnShape) {
  set* s = MakeSet("S", 2, 15);
  // 5 by 6 has room for the same 30 units as the 2 by 15 the set was made with.
  OutputSquares(s, 5, 6);
  EXPECT_EQ(s->ScreenMtrx[0], 5);
  EXPECT_EQ(s->ScreenMtrx[1], 6);
  EXPECT_EQ(s->ScreenMtrx[5], 2);
  EXPECT_EQ(s->ScreenMtrx[2], 0);
  OutputSquares(nullptr, 1, 1);
}

// What the visiting operations saw, in order.
std::vector<unit*> seen_units;
std::vector<link*> seen_links;
// The visitors get nothing but the unit or link, so what they see goes into vectors at namespace
// scope.
void SeeUnit(unit* u) { seen_units.push_back(u); }
void SeeLink(link* l) { seen_links.push_back(l); }

class TraverseTest : public FeaturesTest {
 protected:
  void SetUp() override {
    FeaturesTest::SetUp();
    // The vectors outlive a test, so pointers from the one before would otherwise still be in
    // them.
    seen_units.clear();
    seen_links.clear();
  }
  // A unit's links, head first.
  static std::vector<link*> LinksOf(const unit* u) {
    std::vector<link*> ls;
    for (link* l = u->Links; l != nullptr; l = l->Next) ls.push_back(l);
    return ls;
  }
};

TEST_F(TraverseTest, UnitsInIndexOrderAndNullMembersSkipped) {
  set* s = MakeSet("S", 2, 2);
  TraverseSet(s, SeeUnit);
  EXPECT_EQ(seen_units,
            (std::vector<unit*>{s->Members[0], s->Members[1], s->Members[2], s->Members[3]}));

  seen_units.clear();
  // Leaves a set of four places with units in just the first two, so the walks meet null members.
  FailAllocationsAfter(2);
  set* part = MakeSet("Part", 1, 4);
  FailAllocationsAfter(-1);
  TraverseSet(part, SeeUnit);
  EXPECT_EQ(seen_units, (std::vector<unit*>{part->Members[0], part->Members[1]}));
  TraverseSetLinks(part, SeeLink);
  TraverseSet(nullptr, SeeUnit);
  ProcessUnit(nullptr, SeeUnit);
  // Still the two units of part: the null set and the null unit added none.
  EXPECT_EQ(seen_units.size(), 2u);
  ProcessUnit(s->Members[3], SeeUnit);
  EXPECT_EQ(seen_units.back(), s->Members[3]);
}

TEST_F(TraverseTest, LinksUnitByUnitNewestFirst) {
  set* s = MakeSet("S", 1, 3);
  ConnectSets(s, s, 0.0f, 0.0f);
  TraverseSetLinks(s, SeeLink);
  std::vector<link*> expected;
  for (int16_t i = 0; i < 3; ++i) {
    for (link* l : LinksOf(s->Members[i])) expected.push_back(l);
  }
  EXPECT_EQ(seen_links, expected);
  // Sources are connected in index order, so the last one, unit 2, is at the head of unit 0's
  // list.
  EXPECT_EQ(seen_links[0]->From, s->Members[2]);  // the newest link of unit 0

  seen_links.clear();
  TraverseUnitLinks(s->Members[1], SeeLink);
  EXPECT_EQ(seen_links, LinksOf(s->Members[1]));
  ProcessLink(s->Members[1]->Links, SeeLink);
  EXPECT_EQ(seen_links.back(), s->Members[1]->Links);
  TraverseUnitLinks(nullptr, SeeLink);
  TraverseSetLinks(nullptr, SeeLink);
  ProcessLink(nullptr, SeeLink);
  // Two links of unit 1, as it has none to itself, and one from ProcessLink; the three null calls
  // added none.
  EXPECT_EQ(seen_links.size(), 3u);
}

TEST_F(TraverseTest, SetToSetLinksKeepToLinksFromTheOtherSet) {
  set* a = MakeSet("A", 1, 2);
  set* b = MakeSet("B", 1, 2);
  ConnectSets(a, a, 0.0f, 0.0f);
  ConnectSets(b, a, 0.0f, 0.0f);
  ConnectSets(a, b, 0.0f, 0.0f);
  TraverseSetToSetLinks(a, a, SeeLink);
  // Two and not four, since a unit is not joined to itself here. An ASSERT, because seen_links[0]
  // is read below.
  ASSERT_EQ(seen_links.size(), 2u);
  for (link* l : seen_links) {
    EXPECT_EQ(l->From->Set, a);
    EXPECT_EQ(l->To->Set, a);
  }
  EXPECT_EQ(seen_links[0], GetLink(a->Members[1], a->Members[0]));
  seen_links.clear();
  TraverseSetToSetLinks(b, a, SeeLink);
  // Ordered by the receiving unit first, and within it newest first, which puts the link from b's
  // unit 1 before that from unit 0.
  EXPECT_EQ(seen_links,
            (std::vector<link*>{
                GetLink(b->Members[1], a->Members[0]), GetLink(b->Members[0], a->Members[0]),
                GetLink(b->Members[1], a->Members[1]), GetLink(b->Members[0], a->Members[1])}));
  TraverseSetToSetLinks(nullptr, a, SeeLink);
  TraverseSetToSetLinks(a, nullptr, SeeLink);
  EXPECT_EQ(seen_links.size(), 4u);
}

// A unit's own list holds the links into it, so its outgoing ones have to be found in the lists of
// the other set's units; they come in the index order of those units.
TEST_F(TraverseTest, UnitLinksToSetFindTheUnitsOutgoingLinks) {
  set* a = MakeSet("A", 1, 2);
  set* b = MakeSet("B", 1, 3);
  ConnectSets(a, b, 0.0f, 0.0f);
  TraverseUnitLinksToSet(a->Members[1], b, SeeLink);
  EXPECT_EQ(seen_links, (std::vector<link*>{GetLink(a->Members[1], b->Members[0]),
                                            GetLink(a->Members[1], b->Members[1]),
                                            GetLink(a->Members[1], b->Members[2])}));
  seen_links.clear();
  // This unit does have links from a in its list; an empty result shows that they are not taken
  // for links to a.
  TraverseUnitLinksToSet(b->Members[0], a, SeeLink);  // no links that way
  TraverseUnitLinksToSet(a->Members[0], nullptr, SeeLink);
  EXPECT_TRUE(seen_links.empty());
}

}  // namespace
}  // namespace vorn
