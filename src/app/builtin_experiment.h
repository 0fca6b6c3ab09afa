#pragma once
// The experiment this program carries, the animal feature map, as the shell drives it.

#include "experiment/experiment.h"
#include "shell/experiment_interface.h"

namespace vorn {

inline constexpr experiment builtin_experiment{&Build, &Run, &builtin_patterns,
                                               "vorn:builtin:animal-feature-map"};

}  // namespace vorn
