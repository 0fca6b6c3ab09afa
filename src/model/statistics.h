#pragma once
// Finding the strongest or weakest unit of a set and computing weighted input sums; the sums of a
// whole set at once (PutWeightedSums) are among the whole-set walks, declared in link_walks.h.

#include <cstdint>

#include "model/records.h"

namespace vorn {

// Extremes of one unit feature over a set: the member index of the first unit holding the
// largest (Max...) or smallest (Min...) value, so ties go to the lowest index. An empty or
// null set gives 0. MaxValue and MinValue pick the feature by number and give 0 for a
// number that is no unit feature.
int16_t MaxOutput(set* setname);
int16_t MaxNetinput(set* setname);
int16_t MaxFree1(set* setname);
int16_t MaxFree2(set* setname);
int16_t MaxFree3(set* setname);
int16_t MinOutput(set* setname);
int16_t MinNetinput(set* setname);
int16_t MinFree1(set* setname);
int16_t MinFree2(set* setname);
int16_t MinFree3(set* setname);
int16_t MaxValue(set* setname, int16_t param);
int16_t MinValue(set* setname, int16_t param);

// Keeps `feature` of the N members with the largest values and sets it to 0.0 on all
// others; reseeds the generator from the clock on the way. REQUIRES: the feature's values
// lie above -100000.0, the marker used to pass over members already picked.
void SelectNUnitsWithMaxValue(set* s, int16_t feature, int16_t N);

// The sum over the unit's incoming links, newest first, of From's Output times Weight,
// rounded to float after each addition. A null unit or one without links gives 0.0.
float WeightedSum(unit* u);

}  // namespace vorn
