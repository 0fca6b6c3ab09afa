// The program vorn: the workbench with its built-in experiment, the animal feature map.
#include "app/builtin_experiment.h"
#include "app/workbench.h"

static vorn::workbench builtin_workbench("VORN", vorn::builtin_experiment);
