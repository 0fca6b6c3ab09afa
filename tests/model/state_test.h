#pragma once
// The small network the state tests take and give back, and a state as a row of bits to compare
// whole.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model_test.h"

namespace vorn {

inline float rate = 0.5f;   // the small network's parameter "rate"
inline float width = 2.5f;  // and "width"

class StateFixture : public ModelTest {
 protected:
  // Input 1 x 4 (units alpha to delta) fully into Hidden 2 x 3: 24 links; parameters rate and
  // width; Hidden's squares 9 pixels.
  static void BuildSmallNetwork() {
    rate = 0.5f;
    width = 2.5f;
    InstallParameter("rate", &rate);
    InstallParameter("width", &width);
    set* input = MakeNamedSet("Input", "alpha beta gamma delta", 1, 4);
    set* hidden = MakeSet("Hidden", 2, 3);
    hidden->SquareSize = 9;
    ConnectSets(input, hidden, 0.5f, -0.5f);
  }

  // Values a file must keep: NaN, both infinities, -0 (kept as 0), the smallest subnormal, the
  // largest float, and one not near any short decimal.
  static void PutOddValues() {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(),
                         0.1f,
                         1.0f / 3.0f};
    int k = 0;
    for (int16_t slot = 0; slot < currentset; ++slot) {
      for (int16_t i = 0; i < SetArray[slot]->Length; ++i) {
        unit* u = SetArray[slot]->Members[i];
        for (float* f : {&u->Output, &u->Netinput, &u->Free1, &u->Free2, &u->Free3})
          *f = odd[k++ % 8];
      }
    }
    for (link* l : LinksInMakingOrder()) {
      for (float* f : {&l->Weight, &l->Free1, &l->Free2, &l->Free3}) *f = odd[k++ % 8];
    }
    rate = odd[0];
    srand(987654321u);
  }

  // Changes every value a state holds.
  static void ScrambleEverything() {
    for (int16_t slot = 0; slot < currentset; ++slot) {
      SetArray[slot]->SquareSize = 31;
      for (int16_t i = 0; i < SetArray[slot]->Length; ++i) {
        unit* u = SetArray[slot]->Members[i];
        u->Output = u->Netinput = u->Free1 = u->Free2 = u->Free3 = 42.0f;
        SetUnitName(u, "zzz");
      }
    }
    for (link* l : LinksInMakingOrder()) l->Weight = l->Free1 = l->Free2 = l->Free3 = -7.0f;
    rate = width = 99.0f;
    srand(5u);
  }

  static network_snapshot Captured() {
    network_snapshot now;
    CaptureState({}, now);
    return now;
  }

  // Everything a state holds but its counters, as bits: floats as they are stored, ends as slot
  // and index, names as their characters.
  static std::vector<uint32_t> Bits(const network_snapshot& s) {
    std::vector<uint32_t> bits;
    auto put = [&](float f) { bits.push_back(std::bit_cast<uint32_t>(f)); };
    auto put_text = [&](const std::string& text) {
      bits.push_back(static_cast<uint32_t>(text.size()));
      for (char c : text) bits.push_back(static_cast<unsigned char>(c));
    };
    for (const set_state& set : s.Sets) {
      bits.insert(bits.end(), {uint32_t(set.Slot), uint32_t(set.Rows), uint32_t(set.Columns),
                               uint32_t(set.SquareSize)});
      put_text(set.Name);
    }
    for (const unit_state& u : s.Units) {
      for (float f : {u.Output, u.Netinput, u.Free1, u.Free2, u.Free3}) put(f);
    }
    for (const std::string& name : s.UnitNames) put_text(name);
    for (const link_state& l : s.Links) {
      for (float f : {l.Weight, l.Free1, l.Free2, l.Free3}) put(f);
      for (const unit* u : {l.From, l.To})
        bits.insert(bits.end(), {uint32_t(u->Set->Index), uint32_t(u->Index)});
    }
    for (const parameter_state& p : s.Parameters) {
      put_text(p.Name);
      put(p.Value);
    }
    bits.push_back(s.RandomState);
    bits.push_back(s.Seed ? *s.Seed : 0xDEADu);
    return bits;
  }
};

}  // namespace vorn
