// The state file reader on a file from anywhere: the input is the whole file. The network is the
// small one the seeds were saved from (Input 1 x 4 into Hidden 2 x 3, parameters rate and width).
//
// Checked: a file that is refused leaves the network as it was, to the bit; a file that is taken
// fits (StateFits), and restoring it makes the network hold exactly what was read.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/model.h"

namespace vorn {
namespace {

float rate = 0.5f;
float width = 2.5f;

// The network's values as bits (NaN as it is stored), its ends as slot and index.
std::vector<uint32_t> Bits(const network_snapshot& s) {
  std::vector<uint32_t> bits;
  for (const unit_state& u : s.Units) {
    for (float f : {u.Output, u.Netinput, u.Free1, u.Free2, u.Free3})
      bits.push_back(std::bit_cast<uint32_t>(f));
  }
  for (const std::string& name : s.UnitNames) {
    bits.push_back(static_cast<uint32_t>(name.size()));
    for (char c : name) bits.push_back(static_cast<unsigned char>(c));
  }
  for (const link_state& l : s.Links) {
    for (float f : {l.Weight, l.Free1, l.Free2, l.Free3})
      bits.push_back(std::bit_cast<uint32_t>(f));
    bits.push_back(reinterpret_cast<uintptr_t>(l.From) & 0xFFFFFFFFu);
    bits.push_back(reinterpret_cast<uintptr_t>(l.To) & 0xFFFFFFFFu);
  }
  for (const set_state& set : s.Sets) bits.push_back(static_cast<uint16_t>(set.SquareSize));
  bits.push_back(std::bit_cast<uint32_t>(rate));
  bits.push_back(std::bit_cast<uint32_t>(width));
  bits.push_back(s.RandomState);
  return bits;
}

network_snapshot& Now() {
  static auto* now = new network_snapshot;
  CaptureState({}, *now);
  return *now;
}

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  InstallParameter("rate", &rate);
  InstallParameter("width", &width);
  set* input = MakeNamedSet("Input", "alpha beta gamma delta", 1, 4);
  set* hidden = MakeSet("Hidden", 2, 3);
  ConnectSets(input, hidden, 0.5f, -0.5f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vorn;
  static auto* read = new network_snapshot;
  const std::vector<uint32_t> before = Bits(Now());
  std::string why;
  if (!ReadStateBytes(data, size, *read, nullptr, &why)) {
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(Bits(Now()) == before);
    return 0;
  }
  FUZZ_CHECK(StateFits(*read, nullptr));
  // A state with links of its own would grow the network for every later input: those are
  // checked, not restored.
  if (read->Links.size() != LinksInMakingOrder().size()) return 0;
  std::vector<std::string> notes;
  FUZZ_CHECK(RestoreState(*read, &notes, &why));
  network_snapshot& now = Now();
  FUZZ_CHECK(now.Units.size() == read->Units.size());
  for (std::size_t u = 0; u < now.Units.size(); ++u) {
    FUZZ_CHECK(std::bit_cast<uint32_t>(now.Units[u].Output) ==
               std::bit_cast<uint32_t>(read->Units[u].Output));
    FUZZ_CHECK(now.UnitNames[u] == read->UnitNames[u]);
  }
  for (std::size_t k = 0; k < now.Links.size(); ++k)
    FUZZ_CHECK(std::bit_cast<uint32_t>(now.Links[k].Weight) ==
               std::bit_cast<uint32_t>(read->Links[k].Weight));
  FUZZ_CHECK(now.RandomState == read->RandomState);
  return 0;
}
