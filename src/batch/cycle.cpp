// The cycle made with no window.
#include "batch/cycle.h"

#include "batch/file_table.h"

namespace vorn {

void DoBatchCycle(const experiment& exp) {
  ReadFiles();
  if (exp.Run != nullptr) exp.Run();
  WriteFiles();
}

}  // namespace vorn
