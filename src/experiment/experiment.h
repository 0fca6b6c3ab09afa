#pragma once
// The built-in experiment: a 10 x 10 self-organising feature map trained, one randomly
// chosen pattern per cycle, on 14 animals described by 30 features of +1 or -1.

#include <cstdint>

#include "model/patterns.h"
#include "model/records.h"

namespace vorn {

inline constexpr int16_t nr_patterns = 14;  // animals in the training table
inline constexpr int16_t nr_features = 30;  // features per animal, one per input unit

// The input units' names, one word per feature in input-unit order.
inline constexpr const char input_unit_names[] =
    "mouth beak hair feathers givesmilk layseggs flies walks swims eatsmeat eatsplants claw "
    "hoof black white gray red yellw spot stripe amorph longneck mediumneck shortneck "
    "longlegs mediumlegs shortlegs big medium small";

extern float lrate;  // learning rate; the parameter "lrate", 0.05 after Build
extern float a;      // width factor of the neighbourhood function, 0.05
extern float InputPatterns[nr_patterns][nr_features];  // pattern p, feature i: +1 or -1
extern set* InputSet;   // the input layer, 2 x 15; registry slot 0 after Build
extern set* OutputSet;  // the map, 10 x 10; registry slot 1 after Build

// The two entry points the shell calls: Build once at start-up, Run once per cycle.
void Build();
void Run();

// The patterns declared beside them: the 14 animals, labelled "0" to "13", presented to InputSet
// and answered by OutputSet. RecallPattern(d) is SetInputPattern(d) followed by every map unit's
// weighted sum, as Run computes them, without learning and without a draw; a number outside 0 to
// 13 does nothing. The table is meant to be asked for after Build.
extern const char* const pattern_labels[nr_patterns];
pattern_table PatternTable();
void RecallPattern(int16_t d);
inline constexpr patterns_declaration builtin_patterns{&PatternTable, &RecallPattern};

// The steps of one cycle. Input and SetInputPattern ignore a pattern number outside
// 0 to 13; UpdateOutput sets a unit's Output to its weighted input sum; Learn moves
// every weight into `s` toward its input, scaled by the distance from the winner.
void Input(int16_t yy);
void SetInputPattern(int16_t d);
void UpdateOutput(unit* u);
void Learn(set* s);

}  // namespace vorn
