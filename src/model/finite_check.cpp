// The watch over the floating-point flags, and the look over the network they call for.
#include "model/finite_check.h"

#include <cmath>

#include "model/features.h"
#include "model/float_flags.h"
#include "model/records.h"
#include "model/walk_pool.h"

namespace vorn {

namespace {

// The NaN test has to come first: a NaN compares false with 0 and would otherwise come out as
// "-inf". Only for values already known not to be finite.
std::string Text(float value) { return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf"; }

std::string UnitName(const unit* u) {
  return std::string(u->Set != nullptr ? u->Set->Name : "") + ":" + std::to_string(u->Index);
}

}  // namespace

// Taking the flags clears them, so the results are dropped here: an overflow from before the cycle
// must not be charged to it.
void StartFiniteWatch() {
  TakeThreadFloatFlags();
  TakeWalkPoolFloatFlags();
}

// Stops at the first find, a unit's own features before the weights of its incoming links. Of a
// link only Weight is looked at. `name` and `value` are written only when the result is true.
bool LookForNonFinite(std::string* name, std::string* value) {
  for (set* s : SetArray) {
    if (s == nullptr) continue;
    for (int16_t i = 0; i < s->Length; ++i) {
      const unit* u = s->Members[i];
      if (u == nullptr) continue;
      const float features[] = {u->Output, u->Netinput, u->Free1, u->Free2, u->Free3};
      for (std::size_t f = 0; f < std::size(features); ++f) {
        if (std::isfinite(features[f])) continue;
        *name = UnitName(u) + ":" + unit_feature_names[f];
        *value = Text(features[f]);
        return true;
      }
      for (const link* l = u->Links; l != nullptr; l = l->Next) {
        if (std::isfinite(l->Weight)) continue;
        *name = UnitName(u) + "<-" + (l->From != nullptr ? UnitName(l->From) : "?") + ":" +
                link_feature_names[0];
        *value = Text(l->Weight);
        return true;
      }
    }
  }
  return false;
}

bool FoundNonFinite(std::string* name, std::string* value) {
  // Joined with | rather than ||, so that the pool's flags are taken, and thereby cleared, even
  // when this thread raised one.
  const int raised = TakeThreadFloatFlags() | TakeWalkPoolFloatFlags();
  return raised != 0 && LookForNonFinite(name, value);
}

std::string NonFiniteSentence(long long cycle, const std::string& name, const std::string& value) {
  return "the network is no longer finite after cycle " + std::to_string(cycle) + ": " + name +
         " is " + value;
}

}  // namespace vorn
