// The network's state in memory: a capture holds everything, a restore gives it back bit for bit,
// and a state that does not fit is refused with the first difference and changes nothing.
#include "model/state.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model_test.h"
#include "state_test.h"

namespace vorn {
namespace {

using StateTest = StateFixture;

// Bits() leaves the counters out, so the 3 cycles and 17 overall cycles given to the capture are
// checked on their own. All else is compared as bit patterns, because as floats NaN would differ
// from itself and -0 would equal 0.
TEST_F(StateTest, ARestoreGivesBackEveryValueBitForBit) {
  BuildSmallNetwork();
  PutOddValues();
  network_snapshot taken;
  CaptureState({3, 17}, taken);
  const std::vector<uint32_t> before = Bits(taken);

  ScrambleEverything();
  // Guards the test itself: if scrambling had changed nothing, the comparison after the restore
  // would pass without proving anything.
  ASSERT_NE(Bits(Captured()), before);

  std::vector<std::string> notes;
  std::string why;
  ASSERT_TRUE(RestoreState(taken, &notes, &why)) << why;
  // The state and the network have the same two parameters, so the restore has nothing to report.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Bits(Captured()), before);
  EXPECT_EQ(taken.Counters.Cycles, 3);
  EXPECT_EQ(taken.Counters.AllCycles, 17);
  EXPECT_STREQ(SetArray[0]->Members[1]->Name, "beta");
  EXPECT_EQ(SetArray[1]->SquareSize, 9);
  EXPECT_EQ(RandomState(), taken.RandomState);
}

TEST_F(StateTest, CapturingAgainReusesTheStorage) {
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  // Both captures are of the same network, 24 links and 10 units, so the second fits the storage
  // of the first. An unchanged data() pointer shows that the vectors were filled in place.
  const link_state* links = taken.Links.data();
  const unit_state* units = taken.Units.data();
  ScrambleEverything();
  CaptureState({}, taken);
  EXPECT_EQ(taken.Links.data(), links);
  EXPECT_EQ(taken.Units.data(), units);
}

// Each case spoils a state taken of the small network in one way; the restore must name the first
// difference and leave the network as it was.
struct refusal {
  const char* Name;
  // A plain function pointer is enough because the lambdas below capture nothing. It changes the
  // captured state, never the network.
  void (*Spoil)(network_snapshot&);
  const char* Why;
};

// Positions count from 0 over the whole state. Swapping the senders of links 2 and 3 spoils both,
// and the message must name link 2. The network has links 0 to 23, so the one pushed without a
// sender is link 24.
const refusal refusals[] = {
    {"a set's shape", [](network_snapshot& s) { s.Sets[1].Rows = 3; },
     "The state's set 1 is Hidden 3 \u00d7 3; this experiment's is Hidden 2 \u00d7 3"},
    {"a set's name", [](network_snapshot& s) { s.Sets[0].Name = "Other"; },
     "The state's set 0 is Other 1 \u00d7 4; this experiment's is Input 1 \u00d7 4"},
    {"a set too many",
     [](network_snapshot& s) {
       s.Sets.push_back({2, "Extra", 1, 1, 15});
     },
     "The state has 3 sets; this experiment has 2"},
    {"a unit too few", [](network_snapshot& s) { s.Units.pop_back(); },
     "The state has 9 units; this experiment's sets have 10"},
    {"fewer links", [](network_snapshot& s) { s.Links.pop_back(); },
     "The state has 23 links; this experiment has 24 already"},
    {"a link's end", [](network_snapshot& s) { std::swap(s.Links[2].From, s.Links[3].From); },
     "The state's link 2 goes from Input 3 to Hidden 0; this experiment's goes from Input 2 to "
     "Hidden 0"},
    {"a further link to nowhere",
     [](network_snapshot& s) {
       s.Links.push_back({1, 0, 0, 1, nullptr, s.Links[0].To});
     },
     "The state's link 24 does not join two units of this experiment's sets"},
};

TEST_F(StateTest, AStateThatDoesNotFitIsRefusedAndChangesNothing) {
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.Name);
    // All cases share one test body, so the model is emptied before each build; the expected
    // messages count on Input being set 0 and Hidden set 1.
    ResetModel();
    BuildSmallNetwork();
    network_snapshot taken;
    CaptureState({}, taken);
    r.Spoil(taken);
    // The network must differ from the state here. Otherwise a restore that wrote some values
    // before it refused would write what was already there and go unnoticed.
    ScrambleEverything();
    const std::vector<uint32_t> now = Bits(Captured());
    const int32_t links_now = nr_all_links;
    std::string why;
    EXPECT_FALSE(RestoreState(taken, nullptr, &why));
    EXPECT_EQ(why, r.Why);
    EXPECT_EQ(Bits(Captured()), now);
    EXPECT_EQ(nr_all_links, links_now);
  }
}

TEST_F(StateTest, FurtherLinksAreMadeAsCreateLinkMakesThem) {
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  // The link runs backwards, from the last Hidden unit to the first Input unit, a pair that the
  // small network does not join.
  unit* from = SetArray[1]->Members[5];
  unit* to = SetArray[0]->Members[0];
  taken.Links.push_back({0.25f, 1.0f, 2.0f, 3.0f, from, to});
  std::string why;
  ASSERT_TRUE(RestoreState(taken, nullptr, &why)) << why;
  // The state lists 24 links that exist and one that does not, so the network must end with 25,
  // and the global count must agree with the links found by walking.
  ASSERT_EQ(LinksInMakingOrder().size(), taken.Links.size());
  EXPECT_EQ(nr_all_links, static_cast<int32_t>(taken.Links.size()));
  // A new link goes to the head of its receiver's list and to the end of the making order; a
  // restored one must take both places.
  const link* made = to->Links;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, LinksInMakingOrder().back());
  EXPECT_EQ(made->From, from);
  EXPECT_EQ(made->Weight, 0.25f);
  EXPECT_EQ(made->Free3, 3.0f);
}

TEST_F(StateTest, LinksThatCannotBeMadeAreTakenBackAgain) {
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  // With three further links the state has 27. The allocation limit of 2 set below lies under the
  // three needed, so the restore fails with its work partly done.
  for (int k = 0; k < 3; ++k)
    taken.Links.push_back({0.5f, 0, 0, 1, SetArray[1]->Members[k], SetArray[0]->Members[0]});
  const link* head = SetArray[0]->Members[0]->Links;
  const std::vector<uint32_t> now = Bits(Captured());
  FailAllocationsAfter(2);
  std::string why;
  EXPECT_FALSE(RestoreState(taken, nullptr, &why));
  // Lifted before the checks, since Captured() builds a whole new state.
  FailAllocationsAfter(-1);
  EXPECT_EQ(why, "There is no memory for the state's 27 links");
  EXPECT_EQ(SetArray[0]->Members[0]->Links, head);
  EXPECT_EQ(LinksInMakingOrder().size(), 24u);
  EXPECT_EQ(nr_all_links, 24);
  // The failure is told by the return value and the message alone; the model's global error stays
  // 0.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Bits(Captured()), now);
}

TEST_F(StateTest, ParametersGoByName) {
  BuildSmallNetwork();
  network_snapshot taken;
  CaptureState({}, taken);
  // The state knows rate (now 0.75) and a parameter this program lacks; it does not know width.
  taken.Parameters = {{"unknown", 9.0f}, {"rate", 0.75f}};
  std::vector<std::string> notes;
  std::string why;
  ASSERT_TRUE(RestoreState(taken, &notes, &why)) << why;
  // The unknown name stands first in the state, so this also shows that the restore goes on to
  // rate after it. A parameter that the state lacks, as width, keeps its value and gives no note.
  EXPECT_EQ(rate, 0.75f);
  EXPECT_EQ(width, 2.5f);
  EXPECT_EQ(notes, std::vector<std::string>{
                       "The state's parameter unknown is not one of this experiment's; it is "
                       "ignored"});
}

}  // namespace
}  // namespace vorn
