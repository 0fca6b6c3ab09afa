// A workbench with an experiment of its own: four input units feed two output units, and each
// cycle one of two patterns is shown and learnt with a plain Hebbian step.
#include "app/workbench.h"
#include "model/model.h"

namespace recall {

// The model's names are used unqualified here; `link` alone would also name the C library's
// function, so the record is written vorn::link.
using namespace vorn;

set* In = nullptr;
set* Out = nullptr;
float rate = 0.01f;  // shown and changed in the Parameters window as "rate"

const float patterns[2][4] = {{1, -1, 1, -1}, {-1, 1, -1, 1}};

void Build() {
  InstallParameter("rate", &rate);
  InstallCommand("forget", [] { PutLinksParam(Out, 1, 0.0f); });  // all weights into Out to 0
  In = MakeSet("In", 1, 4);
  Out = MakeSet("Out", 1, 2);
  ConnectSets(In, Out, 0.1f, -0.1f);
}

void Run() {
  const int p = random(2);
  for (int16_t i = 0; i < 4; ++i) SetMember(In, i)->Output = patterns[p][i];
  PutWeightedSums(Out, 0);  // each Out unit's Output becomes its weighted input sum
  TraverseSetLinks(Out, [](vorn::link* l) { l->Weight += rate * l->From->Output * l->To->Output; });
}

}  // namespace recall

// The program's experiment and its main window's caption; main comes from vorn::workbench.
static vorn::workbench recall_workbench("VORN", {recall::Build, recall::Run});
