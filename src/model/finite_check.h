#pragma once
// Telling when a run diverges: the first cycle after which a unit feature or a link weight of the
// network is not finite (a weight grown past a float's range, a NaN).
//
// Looking over the whole network after every cycle would cost more than the cycle's own walks on
// small networks, so the processor's floating-point flags stand watch: a number stops being
// finite only by an operation that overflows, is invalid or divides by zero, which raises its
// flag. The flags are cleared before a cycle and tested after it (on this thread, and on the walk
// pool's threads after each of their walks); only a cycle that raised one is followed by the look
// over every feature and weight. A cycle that raised a flag harmlessly (exp of a large number in a
// squashing function) costs that look and finds nothing.

#include <string>

namespace vorn {

// Clears the flags, before a cycle.
void StartFiniteWatch();

// After a cycle: true when the cycle raised a flag and a feature or weight is not finite; `name`
// is then the first such value by its name (value_names.h: "OutputSet:37:Output",
// "OutputSet:37<-InputSet:3:Weight") and `value` its text ("nan", "inf", "-inf").
bool FoundNonFinite(std::string* name, std::string* value);

// The whole look alone, flags or not.
bool LookForNonFinite(std::string* name, std::string* value);

// The sentence that tells it: "the network is no longer finite after cycle 700:
// OutputSet:37<-InputSet:3:Weight is inf".
std::string NonFiniteSentence(long long cycle, const std::string& name, const std::string& value);

}  // namespace vorn
