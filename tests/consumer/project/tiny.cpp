// A workbench with the smallest experiment: one set of four units and a cycle that does nothing.
#include "app/workbench.h"
#include "model/model.h"

namespace tiny {
vorn::set* grid = nullptr;
void Build() { grid = vorn::MakeSet("Grid", 2, 2); }
void Run() {}
}  // namespace tiny

static vorn::workbench tiny_workbench("Tiny", {tiny::Build, tiny::Run});
