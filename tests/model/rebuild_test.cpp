// Building the network again over its own records: the same records, the links made since taken
// out, and the network a fresh start with that seed makes, weight for weight.
#include "model/rebuild.h"

#include <string>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

float rate = 0.0f;
bool other_sets = false;

// Two sets, one named, fully connected with random weights, and a parameter that Build sets.
void SmallBuild() {
  randomize();
  rate = 0.25f;
  InstallParameter("rate", &rate);
  set* in = MakeNamedSet("In", "a b c", 1, 3);
  set* map = MakeSet("Map", other_sets ? 3 : 2, 2);
  ConnectSets(in, map, 1.0f, -1.0f);
}

std::vector<float> Weights() {
  std::vector<float> w;
  for (const link* l : LinksInMakingOrder()) w.push_back(l->Weight);
  return w;
}

// Every link of every member of `s`, each list from its head by Next.
std::vector<link*> Listed(const set* s) {
  std::vector<link*> links;
  for (int16_t i = 0; i < s->Length; ++i) {
    for (link* l = s->Members[i]->Links; l != nullptr; l = l->Next) links.push_back(l);
  }
  return links;
}

using RebuildTest = ModelTest;

TEST_F(RebuildTest, TheSameRecordsHoldTheNetworkAFreshStartWithTheSeedMakes) {
  other_sets = false;
  SmallBuild();
  set* in = SetArray[0];
  set* map = SetArray[1];
  unit* first = map->Members[0];
  link* head = first->Links;
  const std::vector<float> built = Weights();
  // A full connection, its links laid out by their sources: the same records afterwards.
  const link_order order = LinksInMakingOrder();
  const std::vector<link*> made(order.begin(), order.end());
  const std::vector<link*> listed = Listed(map);
  // As a run leaves it: features, weights, names, a parameter changed and a link made since.
  first->Output = 3.0f;
  head->Weight = 9.0f;
  head->Free2 = 4.0f;
  rate = 0.5f;
  SetUnitName(in->Members[1], "renamed");
  ConnectUnits(in->Members[0], map->Members[3], 0.5f, 0.5f);
  ASSERT_EQ(LinksInMakingOrder().size(), 13u);

  std::string why;
  ASSERT_TRUE(RebuildNetwork(&SmallBuild, 77u, &why)) << why;
  EXPECT_EQ(currentset, 2);
  EXPECT_EQ(SetArray[0], in);
  EXPECT_EQ(SetArray[1], map);
  EXPECT_EQ(map->Members[0], first);
  EXPECT_EQ(first->Links, head);
  EXPECT_EQ(first->Output, 0.0f);
  EXPECT_EQ(head->Free2, 0.0f);
  EXPECT_EQ(head->Free3, 1.0f);
  EXPECT_EQ(rate, 0.25f);
  EXPECT_EQ(up_index, 1);
  EXPECT_STREQ(in->Members[1]->Name, "b");
  EXPECT_EQ(SetMemberByName(in, "b"), in->Members[1]);
  const link_order again = LinksInMakingOrder();
  EXPECT_EQ(std::vector<link*>(again.begin(), again.end()), made);
  EXPECT_EQ(Listed(map), listed);
  EXPECT_EQ(nr_all_links, 12);
  EXPECT_EQ(LinkSources(map->Members[3]),
            (std::vector<unit*>{in->Members[2], in->Members[1], in->Members[0]}));
  EXPECT_EQ(Seed(), std::nullopt);  // the seed in use is put back
  const std::vector<float> rebuilt = Weights();
  EXPECT_NE(rebuilt, built);

  // A fresh start with seed 77 makes the same weights; another seed others.
  ASSERT_TRUE(RebuildNetwork(&SmallBuild, 78u, nullptr));
  EXPECT_NE(Weights(), rebuilt);
  ResetModel();
  SetSeed(77u);
  SmallBuild();
  EXPECT_EQ(Weights(), rebuilt);
}

TEST_F(RebuildTest, ABuildThatMakesOtherSetsSaysSo) {
  other_sets = false;
  SmallBuild();
  set* map = SetArray[1];
  other_sets = true;
  std::string why;
  EXPECT_FALSE(RebuildNetwork(&SmallBuild, 5u, &why));
  other_sets = false;
  EXPECT_EQ(why, "Build made set 1, Map, of another name or shape the second time");
  EXPECT_NE(SetArray[1], map);  // a Map of 3 x 2 is a new set
  EXPECT_EQ(SetArray[1]->Rows, 3);
  EXPECT_EQ(LinksInMakingOrder().size(), 18u);
}

}  // namespace
}  // namespace vorn
